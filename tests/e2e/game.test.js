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

const ENTRY = 'EnterPlayerView';

function deviceIds(server) {
  const file = path.join(server.dataDir, 'devices.json');
  if (!fs.existsSync(file)) return '';
  return fs.readFileSync(file, 'utf8');
}

// Starts the clients and brings each to the player-entry screen; answers their states there.
async function toEntry(ctx, server, names) {
  const clients = await ctx.clients(server, names);
  const states = await Promise.all(clients.map((c) => c.waitFor({ view: ENTRY }, 120).then((a) => a.state)));
  return { clients, states };
}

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
    'types the PIN into JoinGameView and lands in LobbyView; both rosters list both players', {
    todo: 'waits for EnterPlayerView, LevelSelectorView, ThemeSelectorView, JoinGameView and LobbyView',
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
    'screen stays with its error and the stored PIN is not kept; the connection is closed', {
    todo: 'waits for EnterPlayerView and JoinGameView',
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
  await t.test('Create, level and theme; the lobby fills with 11 bots; Continue starts the game; each ' +
    'question (AnonymousGameMode, ExposedGameMode, BattleGameMode) is answered by a click on a player, each ' +
    'result shows, the host taps Continue; after the last one CeremonyView shows the podium (gameState ' +
    'Finish) and a screenshot of it is kept', {
    todo: 'waits for EnterPlayerView, LevelSelectorView, ThemeSelectorView, JoinGameView, LobbyView, ' +
      'AnonymousGameMode, ExposedGameMode, BattleGameMode and CeremonyView',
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
    'by themselves, send "rejoinBattle" and are back in the running question with their votes (state.view ' +
    'the question screen, connected true), and the game goes on to its end', {
    todo: 'waits for EnterPlayerView, JoinGameView, LobbyView and the question screens',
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
    'and after "Close" is on EnterPlayerView with an empty roster and no connection', {
    todo: 'waits for EnterPlayerView, JoinGameView and LobbyView',
  });
});
