'use strict';
// Whole games: real clients against the reference server with bots. Each flow runs as far as
// the screens go today; the steps that wait for a screen are todo subtests naming it, for the
// screen's issue to turn into real steps.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { scenario, until } = require('./harness');
const { tr } = require('./support');
const { ENTRY, QUESTION_SCREENS, settle, hostRoom, typePin, deviceIds, toEntry } = require('./flows');

test('a host and a joiner reach the lobby', async (t) => {
  await t.test('both start as players of their own and reach player entry', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server({ minPlayers: 2 });
      const { states } = await toEntry(ctx, server, ['host', 'joiner']);
      assert.notEqual(states[0].playerId, states[1].playerId);
      for (const s of states) {
        assert.equal(s.gameState, 'Menu');
        assert.equal(s.roomPin, null);
        assert.deepEqual(s.players, []);
      }
      await until(() => states.every((s) => deviceIds(server).includes(s.playerId.replace(/_/g, '-'))), 'both devices registered');
    });
  });
  await t.test('the host types a name, picks a picture (pick), taps Create, picks a level and a theme; ' +
    'the PIN screen reveals the PIN (state.roomPin, isHost) and opens LobbyView; the joiner taps Join, ' +
    'types the PIN into JoinGameView and lands in LobbyView; both rosters list both players', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server({ minPlayers: 2 });
      const { clients: [host, joiner] } = await toEntry(ctx, server, ['host', 'joiner']);
      const pin = await hostRoom(ctx, host, 'Hostess Zoë 🎉');
      await typePin(ctx, joiner, 'Joiner', pin.toLowerCase());
      const joined = await joiner.waitFor({ view: 'LobbyView' }, 60);
      assert.equal(joined.state.isHost, false);
      assert.equal(joined.state.roomPin.toUpperCase(), pin);
      await until(async () => (await host.state()).players.length === 2, 'the joiner in the host\'s roster');
      const names = (await host.state()).players.map((p) => p.name).sort();
      assert.deepEqual(names, ['Hostess Zoë 🎉', 'Joiner']);
      assert.equal(joined.state.players.length, 2);
      await host.screenshot(path.join(ctx.tmp('shots'), 'lobby.png'));
    });
  });
});

test('a wrong PIN', async (t) => {
  await t.test('the joiner reaches player entry', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server();
      await toEntry(ctx, server, ['lost']);
    });
  });
  await t.test('typing six characters of a room that does not exist answers "errorRoomNotFound": the PIN ' +
    'screen stays with its error and the room PIN is not kept', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server();
      const { clients: [c] } = await toEntry(ctx, server, ['lost']);
      await typePin(ctx, c, 'Lost', 'ZZZZZZ');
      await server.logLine(/errorRoomNotFound/, 30000);
      await settle(c, 60);
      const s = await c.state();
      assert.ok(s.overlays.includes('JoinGameView'), 'the PIN screen stays for another try');
      assert.notEqual(s.view, 'LobbyView');
      assert.ok(!s.roomPin, `the unknown PIN is forgotten (${s.roomPin})`);
    });
  });
});

test('a host with bots plays a whole game of mixed question types to the podium', async (t) => {
  await t.test('the host reaches player entry against a server that fills rooms with 11 bots', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server({ bots: 11, botDelay: 100, botGap: 50, botVoteDelay: 500, questions: 3, timeLimit: 8000 });
      const { states } = await toEntry(ctx, server, ['bothost']);
      assert.equal(states[0].connected, false, 'no socket before Create');
    });
  });
  await t.test('Create, level and theme; the lobby fills with bots; Continue starts the game; each ' +
    'question screen (AnonymousGameMode, ExposedGameMode, BattleGameMode as the server deals them) shows its ' +
    'result and the host taps Continue; after the last one CeremonyView or GameOverView ends the game ' +
    '(gameState Finish) and a screenshot of it is kept', async (t2) => {
    await scenario(t2, async (ctx) => {
      // Bots join once the PIN reveal has handed over to the lobby: a join announced before the
      // lobby listens is not seen by it (the lobby fills its roster from those announcements).
      const server = await ctx.server({ bots: 3, botDelay: 5000, botGap: 300, botVoteDelay: 400, questions: 3,
        timeLimit: 6000, minPlayers: 3 });
      const { clients: [host] } = await toEntry(ctx, server, ['bothost']);
      await hostRoom(ctx, host, 'Bot Tamer');
      await until(async () => (await host.state()).players.length === 4, 'three bots in the lobby', 30000);
      await host.waitFor({ path: 'LobbyView/btnContinue' }, 30);
      await settle(host, 60);
      await host.click('LobbyView/btnContinue');
      const screens = new Set(['AnonymousGameMode', 'ExposedGameMode', 'BattleGameMode']);
      const seen = [];
      for (let question = 1; question <= 3; question++) {
        const shown = await until(async () => {
          const st = await host.state();
          return screens.has(st.view) && st.gameState === 'Game' ? st : null;
        }, `question ${question} on screen`, 60000);
        seen.push(shown.view);
        const button = `${shown.view}/rectContinueButton`;
        await host.waitFor({ path: button }, 60);
        await settle(host, 30);
        await host.click(button);
        await until(async () => !(await host.cmd('find', { path: button })).visible, 'Continue taken', 20000);
      }
      const end = await until(async () => {
        const st = await host.state();
        return st.view === 'CeremonyView' || st.view === 'GameOverView' ? st : null;
      }, 'the end of the game', 60000);
      assert.equal(end.gameState, 'Finish');
      await settle(host, 180);
      const shot = path.join(ctx.tmp('shots'), 'end.png');
      await host.screenshot(shot);
      assert.ok(fs.statSync(shot).size > 1000);
      t2.diagnostic(`questions played on ${seen.join(', ')}; ended on ${end.view}`);
    });
  });
});

test('a server restart brings the clients back', async (t) => {
  await t.test('during start-up: the registration fails while the server is down, Retry succeeds after ' +
    'it is back on the same port', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server();
      await server.kill();
      const c = ctx.client(server, { name: 'restart' });
      await c.ready();
      const failed = await c.waitFor({ popup: 'Something went wrong!' }, 120);
      assert.deepEqual(failed.state.popup.buttons, [tr('Retry')]);
      assert.equal(failed.state.view, 'SplashView');
      await server.start();
      await c.click('CommonView/btnInfoPositive');
      await c.waitFor({ view: ENTRY }, 120);
    });
  });
  await t.test('mid-question: the server is killed and restarted on the same data; both clients reconnect ' +
    'by themselves, send "rejoinBattle" and are back in the running question (state.view the question ' +
    'screen, connected true), and the game goes on to its end', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server({ minPlayers: 2, questions: 2, timeLimit: 15000 });
      const { clients: [host, joiner] } = await toEntry(ctx, server, ['rhost', 'rjoiner']);
      const pin = await hostRoom(ctx, host, 'Restart Host');
      await typePin(ctx, joiner, 'Restart Joiner', pin);
      await joiner.waitFor({ view: 'LobbyView' }, 60);
      await host.waitFor({ path: 'LobbyView/btnContinue' }, 30);
      await settle(host, 60);
      await host.click('LobbyView/btnContinue');
      const inQuestion = (c) => until(async () => {
        const st = await c.state();
        return QUESTION_SCREENS.has(st.view) && st.connected ? st : null;
      }, `${c.name} in a question`, 60000);
      const before = await Promise.all([inQuestion(host), inQuestion(joiner)]);
      assert.equal(before[0].view, before[1].view);

      const from = server.log.length;
      await server.restart();
      await until(async () => !(await joiner.state()).connected || server.log.length > from, 'the drop noticed', 20000);
      await server.logLine(/rejoinBattle/, 60000, from);
      const after = await Promise.all([inQuestion(host), inQuestion(joiner)]);
      assert.equal(after[0].view, before[0].view, 'the host is back on the same question screen');
      assert.equal(after[1].view, before[1].view, 'the joiner too');
      assert.equal(after[0].roomPin, pin);

      // The game goes on: the host moves through the results to the end, and so does the joiner.
      for (let question = 1; question <= 2; question++) {
        const st = await until(async () => {
          const s2 = await host.state();
          return QUESTION_SCREENS.has(s2.view) ? s2 : null;
        }, `question ${question} after the restart`, 60000);
        const button = `${st.view}/rectContinueButton`;
        await host.waitFor({ path: button }, 60);
        await settle(host, 30);
        await host.click(button);
        await until(async () => !(await host.cmd('find', { path: button })).visible, 'Continue taken', 20000);
      }
      for (const c of [host, joiner]) {
        await until(async () => ['CeremonyView', 'GameOverView'].includes((await c.state()).view), `${c.name} at the end`, 60000);
      }
    });
  });
});

test('the host leaving sends the joiner back to the entry screen', async (t) => {
  await t.test('host and joiner reach player entry', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server({ minPlayers: 2 });
      await toEntry(ctx, server, ['leaver', 'stayer']);
    });
  });
  await t.test('in the lobby the host leaves ("Do you want to exit" → "Yes"); the joiner gets "SomeoneLeftGame" ' +
    'and after "Close" is on EnterPlayerView with an empty roster and no connection', async (t2) => {
    await scenario(t2, async (ctx) => {
      // Three needed: with two the host's Continue shows, and the lobby hides its close button then.
      const server = await ctx.server({ minPlayers: 3 });
      const { clients: [host, joiner] } = await toEntry(ctx, server, ['leaver', 'stayer']);
      const pin = await hostRoom(ctx, host, 'Leaver');
      await typePin(ctx, joiner, 'Stayer', pin);
      await joiner.waitFor({ view: 'LobbyView' }, 60);
      await settle(host, 30);
      await host.click('LobbyView/btnClose');
      const ask = await host.waitFor({ popup: 'Do you want to exit' }, 20);
      assert.deepEqual(ask.state.popup.buttons, [tr('Yes'), tr('No')]);
      await host.click('CommonView/btnInfoPositive');
      await host.waitFor({ view: ENTRY }, 30);
      const told = await joiner.waitFor({ popup: 'SomeoneLeftGame' }, 30);
      assert.deepEqual(told.state.popup.buttons, [tr('Close')]);
      await joiner.click('CommonView/btnInfoPositive');
      const back = await joiner.waitFor({ view: ENTRY }, 30);
      assert.deepEqual(back.state.players, []);
      await until(async () => !(await joiner.state()).connected, 'the joiner\'s connection closed');
    });
  });
});
