'use strict';
// A room's link: the host's lobby shows it as a QR code that reads back as the server's link
// of that room, and the link opened by a player who has never played reaches that lobby; a
// bad link is explained and connects nowhere.

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { scenario, until } = require('./harness');
const { tr } = require('./support');
const { ENTRY, settle, enterPlayer, hostRoom } = require('./flows');

function hasZbar() {
  try {
    execFileSync('zbarimg', ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

test('a room link', async (t) => {
  await t.test('the host\'s QR code reads as the room\'s link, and the link takes a fresh profile into that lobby', async (t2) => {
    if (!hasZbar()) return t2.skip('zbarimg (zbar-tools) is not installed');
    await scenario(t2, async (ctx) => {
      const server = await ctx.server({ minPlayers: 2 });
      const [host] = await ctx.clients(server, ['host']);
      await host.waitFor({ view: ENTRY }, 120);
      const pin = await hostRoom(ctx, host, 'Hostess');
      const line = await server.logLine(new RegExp(`room=${pin} join link `));
      const link = /join link (\S+)$/.exec(line)[1];
      assert.equal(link, `${server.url}/join/${pin}`);

      await settle(host, 60);
      const shot = path.join(ctx.tmp('qr'), 'lobby.png');
      await host.screenshot(shot);
      const decoded = execFileSync('zbarimg', ['-q', '--raw', shot], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
      assert.equal(decoded, link, 'the QR code on the host\'s lobby');

      // Nothing but the link points this client at the server (its own settings name a dead port).
      const guest = ctx.client(null, { name: 'linked', extraArgs: [`whovote://join/${pin.toLowerCase()}?server=${server.url}`] });
      await guest.ready();
      await guest.waitFor({ view: ENTRY }, 120);
      await enterPlayer(ctx, guest, 'Linda');
      const lobby = await guest.waitFor({ view: 'LobbyView' }, 60);
      assert.equal(lobby.state.roomPin, pin);
      assert.equal(lobby.state.isHost, false);
      await until(async () => (await host.state()).players.length === 2, 'the guest in the host\'s roster');
    });
  });

  await t.test('a link with a bad PIN gets its popup on player entry and reaches no server', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server();
      const c = ctx.client(server, { name: 'badlink', extraArgs: ['--join', `whovote://join/K7Q?server=${server.url}`] });
      await c.ready();
      await c.waitFor({ view: ENTRY }, 120);
      const { state } = await c.waitFor({ popup: 'JOIN_LINK_BAD_PIN' }, 30);
      assert.equal(state.popup.text, tr('JOIN_LINK_BAD_PIN'));
      assert.deepEqual(state.popup.buttons, [tr('Close')]);
      assert.ok(!server.log.some((l) => /join link|joinBattle/.test(l)), 'no room was asked for');
    });
  });
});
