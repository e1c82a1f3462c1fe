'use strict';
// Start-up against the reference server: the state the client reports, its own profile and
// device id, the road to the player-entry screen and the popups on that road, screenshots.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { scenario, until, pngSize } = require('./harness');
const { tr } = require('./support');

const PLAYER_ID = /^[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12}$/;

function assertStateShape(state) {
  for (const key of ['view', 'overlays', 'popup', 'loader', 'gameState', 'connected', 'roomPin', 'playerId', 'isHost', 'language'])
    assert.ok(key in state, `state has ${key}: ${JSON.stringify(state)}`);
  assert.ok(Array.isArray(state.overlays));
  for (const o of state.overlays) assert.equal(typeof o, 'string');
  assert.equal(typeof state.loader, 'boolean');
  assert.equal(typeof state.connected, 'boolean');
  assert.equal(typeof state.isHost, 'boolean');
  assert.ok(state.popup === null || (typeof state.popup.text === 'string' && Array.isArray(state.popup.buttons)));
}

test('start-up registers the device and reaches the player-entry screen', async (t) => {
  await scenario(t, async (ctx) => {
    const server = await ctx.server();
    const c = ctx.client(server, { name: 'starter', lang: 'de' });
    await c.ready();
    const first = await c.state();
    assertStateShape(first);
    assert.match(first.playerId, PLAYER_ID);
    assert.equal(first.language, 'de');
    assert.equal(first.gameState, 'Menu');
    assert.equal(first.connected, false);
    assert.equal(first.roomPin, null);
    assert.equal(first.isHost, false);

    const reached = await c.waitFor({ view: 'EnterPlayerView' }, 120);
    assert.equal(reached.state.view, 'EnterPlayerView');
    assert.equal(reached.state.popup, null);
    assert.equal(reached.state.loader, false);
    // The language button comes with the player-entry screen.
    assert.ok(reached.state.overlays.includes('LanguageSelectorPopupView'), JSON.stringify(reached.state.overlays));

    // The server has the device under the client's id (the id with "-", as the device keeps it).
    const devices = await until(() => {
      const file = path.join(server.dataDir, 'devices.json');
      return fs.existsSync(file) && JSON.parse(fs.readFileSync(file, 'utf8'));
    }, 'devices.json');
    const ids = JSON.stringify(devices);
    assert.ok(ids.includes(first.playerId.replace(/_/g, '-')), `device ${first.playerId} in ${ids.slice(0, 300)}`);

    const prefs = await c.cmd('prefs');
    assert.equal(typeof prefs.PREF_PUSH_TOKEN, 'string');
    assert.equal(prefs.PREF_VIBRATION_ALLOWED, 1);
    assert.equal(prefs.PREF_LANG_APP, 'de');
  });
});

test('no internet at start-up: "NoInternet" with Retry, which goes on once the network is back', async (t) => {
  await scenario(t, async (ctx) => {
    const server = await ctx.server();
    for (const lang of ['en', 'de']) {
      const c = ctx.client(server, { name: `offline-${lang}`, lang });
      // Sent before the first frame, so the start-up sees no network from its first check.
      const offline = c.cmd('network', { reachable: false });
      await c.ready();
      assert.equal((await offline).reachable, false);

      // By the term key or by the shown text: both match the translated popup.
      const shown = await c.waitFor({ popup: 'NoInternet' }, 60);
      assert.equal(shown.state.view, 'SplashView');
      assert.deepEqual(shown.state.popup, { text: tr('NoInternet', lang), buttons: [tr('Retry', lang)] });
      await c.waitFor({ popup: tr('NoInternet', lang) }, 5);
      assert.ok(shown.state.overlays.includes('CommonView'));

      // Retry while still offline: the popup comes back.
      await c.click('CommonView/btnInfoPositive');
      assert.equal((await c.state()).popup, null, 'Retry hides the popup');
      await c.waitFor({ popup: 'NoInternet' }, 60);

      await c.cmd('network', { reachable: true });
      const hit = await c.click('CommonView/btnInfoPositive');
      assert.match(hit.hit, /^CommonView\//);
      await c.waitFor({ view: 'EnterPlayerView' }, 120);
      assert.equal((await c.state()).popup, null);
      await c.quit();
    }
  });
});

test('the version check: an optional update can be closed, a forced one cannot be passed', async (t) => {
  await scenario(t, async (ctx) => {
    const optional = await ctx.server({ latestVersion: '99.0.0' });
    const a = ctx.client(optional, { name: 'optional' });
    await a.ready();
    const asked = await a.waitFor({ popup: 'Update Available' }, 120);
    assert.deepEqual(asked.state.popup.buttons, [tr('Update'), tr('Close')]);
    await a.click('CommonView/btnInfoNegative');
    await a.waitFor({ view: 'EnterPlayerView' }, 60);

    const forced = await ctx.server({ latestVersion: '99.0.0', minVersion: '98.0.0' });
    const b = ctx.client(forced, { name: 'forced' });
    await b.ready();
    const must = await b.waitFor({ popup: 'Update Available' }, 120);
    assert.deepEqual(must.state.popup.buttons, [tr('Update')]);
    // "Update" opens the store page and the popup stays: there is no way past it.
    await b.click('CommonView/btnInfoPositive');
    await b.waitFor({ frames: 30 }, 30);
    const after = await b.state();
    assert.equal(after.view, 'SplashView');
    assert.equal(after.popup.text, tr('Update Available'));
  });
});

test('each profile is its own player; the same profile keeps its id', async (t) => {
  await scenario(t, async (ctx) => {
    const home = ctx.tmp('profile-home');
    const first = ctx.client(null, { name: 'alice', home });
    await first.ready();
    const id1 = (await first.state()).playerId;
    await first.quit();
    const again = ctx.client(null, { name: 'alice', home });
    await again.ready();
    assert.equal((await again.state()).playerId, id1);
    const other = ctx.client(null, { name: 'bob', home });
    await other.ready();
    const id2 = (await other.state()).playerId;
    assert.match(id2, PLAYER_ID);
    assert.notEqual(id2, id1);
    fs.rmSync(home, { recursive: true, force: true });
  });
});

test('a screenshot is a PNG of the whole virtual screen, at any screen size', async (t) => {
  await scenario(t, async (ctx) => {
    const dir = ctx.tmp('shots');
    for (const [screen, width, height] of [[null, 1284, 2778], ['720x1560', 720, 1560]]) {
      const c = ctx.client(null, { name: `shot${width}`, screen });
      await c.ready();
      const whole = await c.find('/');
      assert.deepEqual(whole.rect, [0, 0, width, height]);
      assert.equal(whole.visible, true);
      const file = path.join(dir, `splash-${width}.png`);
      const shot = await c.screenshot(file);
      assert.deepEqual({ width: shot.width, height: shot.height }, { width, height });
      assert.equal(shot.file, file);
      assert.deepEqual(pngSize(file), { width, height });
      // A relative name is written relative to the client's working folder and answered absolute.
      const rel = await c.raw({ cmd: 'screenshot', file: 'relative-shot.png' });
      assert.equal(rel.ok, true);
      assert.ok(path.isAbsolute(rel.result.file));
      fs.rmSync(rel.result.file, { force: true });
      await c.quit();
    }
  });
});
