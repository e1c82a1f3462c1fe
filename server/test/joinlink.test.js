'use strict';
// A room's link: the host hears it ("joinLink"), the log prints it, the server's /join/<PIN>
// page shows the PIN and the game's own link; the default data folder outside a checkout.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startServer, connectPlayer, createRoom, cleanup, tempDir } = require('../test_support/helpers');
const { defaultDataDir } = require('../src/settings');

// The server's stdout reaches the test a little after the events it logged.
async function logShows(server, re) {
  for (let i = 0; i < 200 && !server.logHas(re); i++) await new Promise((r) => setTimeout(r, 25));
  return server.logHas(re);
}

async function roomLink(server, keep) {
  const host = keep(await connectPlayer(server, 'host1'));
  const pin = await createRoom(host);
  const link = await host.next('joinLink');
  return { pin, link };
}

test('the host gets the room link, the log prints it and its page shows the PIN', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer());
  const { pin, link } = await roomLink(server, keep);
  assert.deepEqual(link, { pin, url: `${server.url}/join/${pin}` });
  assert.ok(await logShows(server, new RegExp(`room=${pin} join link http://127\\.0\\.0\\.1:${server.port}/join/${pin}$`)));

  const res = await fetch(link.url);
  assert.equal(res.status, 200);
  assert.match(res.headers.get('content-type'), /^text\/html/);
  assert.match(res.headers.get('content-security-policy'), /default-src 'none'/);
  const html = await res.text();
  assert.match(html, new RegExp(`<div class="pin"[^>]*>${pin}</div>`));
  assert.ok(html.includes(`href="whovote://join/${pin}?server=${server.url}"`), 'the game opens from the page');

  // A lower-case PIN is the same room; anything that cannot be a PIN is no page.
  const lower = await (await fetch(`${server.url}/join/${pin.toLowerCase()}`)).text();
  assert.ok(lower.includes(`>${pin}</div>`));
  for (const bad of ['ABC12', 'ABC1234', '%3Cscript%3E', 'AB%20C12']) {
    const r = await fetch(`${server.url}/join/${bad}`);
    assert.equal(r.status, 404, bad);
    assert.ok(!(await r.text()).includes('<'), `${bad}: nothing of the address comes back as markup`);
  }
});

test('listening on every address, the link carries the address other players reach', { timeout: 30000 }, async (t) => {
  const keep = cleanup(t);
  const server = keep(await startServer(['--host', '0.0.0.0']));
  const { pin, link } = await roomLink(server, keep);
  const lan = server.log.map((l) => /players on this network connect to (http:\/\/\S+)/.exec(l)).find(Boolean);
  // A machine with no network but loopback advertises the loopback address.
  const base = lan ? lan[1] : `http://127.0.0.1:${server.port}`;
  assert.equal(link.url, `${base}/join/${pin}`);
  assert.ok(!link.url.includes('0.0.0.0'));
  assert.ok(await logShows(server, new RegExp(`join link ${base.replace(/[.]/g, '\\.')}/join/${pin}`)));
});

test('the data folder: systemd, then the checkout, then the XDG state folder', () => {
  const checkout = tempDir('whovote-checkout-');
  fs.writeFileSync(path.join(checkout, '.git'), 'gitdir: elsewhere\n');
  const inCheckout = path.join(checkout, 'server');
  const installed = path.join(tempDir('whovote-installed-'), 'server');
  const cases = [
    [{ STATE_DIRECTORY: '/var/lib/whovote-server' }, installed, '/var/lib/whovote-server'],
    [{ STATE_DIRECTORY: '/var/lib/a:/var/lib/b' }, inCheckout, '/var/lib/a'],
    [{}, inCheckout, path.join(inCheckout, 'data')],
    [{ XDG_STATE_HOME: '/srv/state' }, installed, '/srv/state/whovote-server'],
    [{ XDG_STATE_HOME: 'relative/state' }, installed, path.join(os.homedir(), '.local', 'state', 'whovote-server')],
    [{}, installed, path.join(os.homedir(), '.local', 'state', 'whovote-server')],
  ];
  for (const [env, serverDir, want] of cases) {
    assert.equal(defaultDataDir(env, serverDir), want, JSON.stringify(env) + ' ' + serverDir);
  }
});
