'use strict';
// Clicks, taps and element queries through the real input path, on the overlays every screen
// shares (raised with the debug --show/--popup options over a screen without a start-up
// routine, so nothing else moves them).

const test = require('node:test');
const assert = require('node:assert/strict');
const { scenario, until } = require('./harness');
const { tr } = require('./support');

function debugClient(ctx, name, popups, view = 'GameOverView') {
  const extraArgs = ['--show', view];
  for (const p of popups) extraArgs.push('--popup', p);
  return ctx.client(null, { name, extraArgs });
}

// [--popup, popup as shown, the button to press, overlays while shown]
const POPUPS = [
  ['info', { text: tr('NoInternet'), buttons: [tr('Close')] }, 'CommonView/btnInfoPositive', ['CommonView']],
  ['info-two', { text: tr('Do you want to exit'), buttons: [tr('Yes'), tr('No')] }, 'CommonView/btnInfoNegative', ['CommonView']],
  ['common', { text: `${tr('Please Enter a Name')}\n${tr('Player name must not be empty')}`, buttons: ['btnClose'] },
    'CommonView/btnClose', ['CommonView']],
  ['common-button', { text: `${tr('Need Camera Permission')}\n${tr('Redirecting to App Settings')}`, buttons: [tr('Open Settings')] },
    'CommonView/btnGeneral', ['CommonView']],
];

test('popups report their shown texts and close through a click on their button', async (t) => {
  await scenario(t, async (ctx) => {
    for (const [name, popup, button, overlays] of POPUPS) {
      const c = debugClient(ctx, `popup-${name}`, [name]);
      await c.ready();
      // The error card slides in; its buttons show once it has arrived.
      const shown = await c.waitFor({ popup: popup.text.split('\n')[0] }, 30);
      await until(async () => (await c.state()).popup.buttons.length === popup.buttons.length, `${name} buttons`);
      const state = await c.state();
      assert.equal(state.view, 'GameOverView');
      assert.deepEqual(state.popup, popup, name);
      assert.deepEqual(state.overlays, overlays, name);
      assert.ok(shown.waited >= 0);

      const press = await c.click(button);
      const target = button.split('/').pop();
      assert.ok(press.hit.split('/').includes(target), `${name}: the press landed on ${press.hit}`);
      await until(async () => (await c.state()).popup === null, `${name} to close`, 30000);
      assert.deepEqual((await c.state()).overlays, [], name);
      await c.quit();
    }
  });
});

test('an element under a popup is covered; a tap at a button centre presses it', async (t) => {
  await scenario(t, async (ctx) => {
    const c = debugClient(ctx, 'covered', ['info']);
    await c.ready();
    await c.waitFor({ popup: 'NoInternet' }, 30);

    // The screen below is drawn but the popup's dim takes every press.
    const below = await c.find('GameOverView');
    assert.equal(below.visible, true);
    const refused = await c.refused('click', { path: 'GameOverView' });
    assert.match(refused, /is covered at its centre by "CommonView\//);
    assert.notEqual((await c.state()).popup, null, 'a refused click presses nothing');

    const button = await c.find('CommonView/btnInfoPositive');
    assert.equal(button.visible, true);
    assert.equal(button.interactable, true);
    assert.equal(button.text, tr('Close'));
    const [x, y, w, h] = button.rect;
    assert.ok(w > 0 && h > 0);
    // Off the button: the dim takes it and nothing happens.
    const missed = await c.tap(5, 5);
    assert.match(missed.hit, /^CommonView\//);
    assert.notEqual((await c.state()).popup, null);
    const tapped = await c.tap(x + w / 2, y + h / 2);
    assert.match(tapped.hit, /^CommonView\/.*btnInfoPositive/);
    await until(async () => (await c.state()).popup === null, 'the popup to close');
    // With the popup gone the same screen point reaches the screen below.
    const through = await c.tap(x + w / 2, y + h / 2);
    assert.ok(through.hit === null || !through.hit.startsWith('CommonView'), JSON.stringify(through));
  });
});

test('find and tree describe elements as drawn; hidden overlays are inactive and invisible', async (t) => {
  await scenario(t, async (ctx) => {
    const c = debugClient(ctx, 'query', ['loader']);
    await c.ready();
    await c.waitFor({ path: 'CommonView/LoaderPanel' }, 30);
    const state = await c.state();
    assert.equal(state.loader, true);
    assert.equal(state.popup, null);
    assert.deepEqual(state.overlays, ['CommonView']);

    const hidden = await c.find('CommonView/infoPopup');
    assert.equal(hidden.active, false);
    assert.equal(hidden.visible, false);
    assert.equal(hidden.interactable, false);
    const refused = await c.refused('click', { path: 'CommonView/btnInfoPositive' });
    assert.match(refused, /not active/);

    // A path step is the first element of that name anywhere below the previous one.
    const deep = await c.find('CommonView/btnInfoPositive');
    assert.equal(deep.path, 'CommonView/infoPopup/rectInfoCard/objPositiveButtonParent/btnInfoPositive');
    const wheel = await c.find('CommonView/LoaderPanel/imgLoader');
    assert.equal(wheel.visible, true);
    assert.equal(wheel.text, null);

    const tree = await c.cmd('tree', { path: 'CommonView' });
    assert.equal(tree.name, 'CommonView');
    assert.deepEqual(tree.rect, [0, 0, 1284, 2778]);
    const names = [];
    const walk = (n) => { names.push(n.name); n.children.forEach(walk); };
    walk(tree);
    // Only the active subtree: the shown loader, not the hidden info popup.
    assert.ok(names.includes('LoaderPanel'));
    assert.ok(names.includes('imgLoader'));
    assert.ok(!names.includes('infoPopup'));
    const whole = await c.cmd('tree');
    assert.equal(whole.name, 'Canvas');
    assert.ok(whole.children.some((child) => child.name === 'GameOverView'));
  });
});

test('the no-internet popup is an overlay of its own, found by its term key', async (t) => {
  await scenario(t, async (ctx) => {
    const c = debugClient(ctx, 'netpopup', ['no-internet', 'loader']);
    await c.ready();
    const shown = await c.waitFor({ popup: 'NoInternet' }, 30);
    // Drawing order: CommonView (the loader) is built after NetworkChecker and is drawn on top.
    assert.deepEqual(shown.state.overlays, ['NetworkChecker', 'CommonView']);
    assert.equal(shown.state.popup.text, `${tr('NoInternet')}\n${tr('NO_INTERNET_WAITING')}`);
    assert.deepEqual(shown.state.popup.buttons, []);
    await c.waitFor({ text: tr('NO_INTERNET_WAITING') }, 5);
  });
});

// [--show, view, overlays, roomPin, gameState]
const SCENES = [
  ['EnterPlayerView', 'EnterPlayerView', ['LanguageSelectorPopupView'], null, 'Menu'],
  // The PIN screen is an overlay: the entry screen stays the main view beneath it.
  ['JoinGameView', 'EnterPlayerView', ['JoinGameView'], null, 'Menu'],
  ['JoinGameView:PIN', 'EnterPlayerView', ['JoinGameView'], 'K7Q2ZD', 'Menu'],
  ['LobbyView', 'LobbyView', [], null, 'Menu'],
  ['CeremonyView', 'CeremonyView', [], null, 'Finish'],
];

test('state names the main view beneath the overlays, the room PIN and the game phase', async (t) => {
  await scenario(t, async (ctx) => {
    for (const [show, view, overlays, roomPin, gameState] of SCENES) {
      const c = ctx.client(null, { name: `scene-${show.replace(':', '-')}`, extraArgs: ['--show', show] });
      await c.ready();
      await c.waitFor({ frames: 30 }, 30);
      const s = await c.state();
      assert.deepEqual([s.view, s.overlays, s.roomPin, s.gameState], [view, overlays, roomPin, gameState], show);
      await c.quit();
    }
  });
});

test('type and key through the key path into real fields: the name stops at 20, Backspace takes one; ' +
  'the PIN field takes six characters in capitals', async (t) => {
  await scenario(t, async (ctx) => {
    const entry = debugClient(ctx, 'typist', [], 'EnterPlayerView');
    await entry.ready();
    await entry.waitFor({ frames: 120 }, 120);
    await entry.type('EnterPlayerView/inputPlayerName', 'Abcdefghijklmnopqrstuvwxyz');
    assert.equal((await entry.cmd('find', { path: 'EnterPlayerView/inputPlayerName' })).text, 'Abcdefghijklmnopqrst');
    await entry.cmd('key', { name: 'Backspace' });
    assert.equal((await entry.cmd('find', { path: 'EnterPlayerView/inputPlayerName' })).text, 'Abcdefghijklmnopqrs');
    await entry.quit();

    const pin = debugClient(ctx, 'pinner', [], 'JoinGameView');
    await pin.ready();
    await pin.waitFor({ frames: 120 }, 120);
    await pin.type('JoinGameView/inputFieldGamePin', 'ab-c12');
    const field = await pin.cmd('find', { path: 'JoinGameView/inputFieldGamePin' });
    assert.match(field.text, /^[A-Z0-9]{0,6}$/, `only letters and digits, in capitals (${field.text})`);
    assert.ok(!field.text.includes('-'));
  });
});

// Player entry's picture road under automation: gallery → (pick) → cropper.
async function openGallery(c) {
  await c.click('EnterPlayerView/rectUploadImage');
  await c.waitFor({ path: 'EnterPlayerView/btnUploadGallery' }, 30);
  await c.waitFor({ frames: 30 }, 60);
  await c.click('EnterPlayerView/btnUploadGallery');
}

test('pick a picture before and after the request, cancel, and a refused gallery permission', async (t) => {
  await scenario(t, async (ctx) => {
    const file = require('node:path').join(ctx.tmp('pick'), 'me.png');
    require('node:fs').writeFileSync(file, require('../../server/src/avatar.js').botAvatar(2, 256));
    const c = debugClient(ctx, 'picker', [], 'EnterPlayerView');
    await c.ready();
    await c.waitFor({ frames: 120 }, 120);

    // Prepared before the request: the cropper opens with it.
    await c.cmd('pick', { file });
    await openGallery(c);
    await c.waitFor({ path: 'EnterPlayerView/btnCropConfirm' }, 30);
    await c.click('EnterPlayerView/btnCropCancel');
    await until(async () => !(await c.cmd('find', { path: 'EnterPlayerView/btnCropConfirm' })).visible, 'cropper closed');

    // Asked first, answered later: the request waits for the answer.
    await openGallery(c);
    await c.waitFor({ frames: 30 }, 60);
    assert.equal((await c.cmd('find', { path: 'EnterPlayerView/btnCropConfirm' })).visible, false);
    await c.cmd('pick', { file });
    await c.waitFor({ path: 'EnterPlayerView/btnCropConfirm' }, 30);
    await c.click('EnterPlayerView/btnCropCancel');
    await until(async () => !(await c.cmd('find', { path: 'EnterPlayerView/btnCropConfirm' })).visible, 'cropper closed');

    // A cancelled pick opens nothing.
    await c.cmd('pick', { cancel: true });
    await openGallery(c);
    await c.waitFor({ frames: 60 }, 60);
    assert.equal((await c.cmd('find', { path: 'EnterPlayerView/btnCropConfirm' })).visible, false);

    // Refused photos permission: the common popup asks to open the settings.
    await c.cmd('permission', { name: 'photos', granted: false });
    await openGallery(c);
    await c.waitFor({ popup: 'Need file and media permission' }, 30);
  });
});
