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
const { ENTRY, QUESTION_SCREENS, settle, enterPlayer, hostRoom, typePin, deviceIds, toEntry } = require('./flows');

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
  await t.test('a full room of 12 (the host and 11 bots joining at the server\'s own pace, the first during the ' +
    'PIN reveal): every player has a pill in the host\'s lobby and a place on every question screen ' +
    '(AnonymousGameMode, ExposedGameMode, BattleGameMode), the host votes for the twelfth player where it can and ' +
    'taps Continue after each result; the podium names players of the room', async (t2) => {
    await scenario(t2, async (ctx) => {
      // Server defaults (bot pace, time limit, minimum) but for the three questions that show
      // each type once.
      const server = await ctx.server({ bots: 11, botDelay: null, questions: 3 });
      const { clients: [host] } = await toEntry(ctx, server, ['bothost']);
      await hostRoom(ctx, host, 'Bot Tamer');
      await until(async () => (await host.state()).players.length === 12, 'eleven bots in the roster', 60000);
      await settle(host, 90);
      const players = (await host.state()).players;
      const roster = players.map((p) => p.name);
      const pills = [];
      for (let i = 1; i <= 12; i++) {
        const pill = await host.cmd('find', { path: `LobbyView/PlayerPill${i}/txtPlayerName` });
        assert.ok(pill.active, `pill ${i} in the lobby`);
        pills.push(pill.text);
      }
      assert.deepEqual([...pills].sort(), [...roster].sort(), 'one pill for each player of the room');
      await host.waitFor({ path: 'LobbyView/btnContinue' }, 30);
      await host.click('LobbyView/btnContinue');

      // Every player's tile on a question screen, by its element path.
      const places = {
        AnonymousGameMode: (i) => `AnonymousGameMode/btnVote${i}`,
        ExposedGameMode: (i) => `ExposedGameMode/playerVoteSystem/ExposedVoter${i}`,
      };
      // What shows once voting is open, and what the host taps to vote.
      const open = {
        AnonymousGameMode: 'AnonymousGameMode/btnVote11',
        ExposedGameMode: 'ExposedGameMode/playerVoteSystem/ExposedVoter11/btnVote',
        BattleGameMode: 'BattleGameMode/voters/OnlyPlayerProfile11',
      };
      const vote = { ...open, BattleGameMode: 'BattleGameMode/profilePlayer1' };
      const seen = [];
      for (let question = 1; question <= 3; question++) {
        const shown = await until(async () => {
          const st = await host.state();
          return QUESTION_SCREENS.has(st.view) && st.gameState === 'Game' && !seen.includes(st.view) ? st : null;
        }, `question ${question} on screen`, 90000);
        seen.push(shown.view);
        if (shown.view === 'BattleGameMode') {
          for (let i = 0; i < 12; i++)
            assert.ok((await host.cmd('find', { path: `BattleGameMode/rectSelectTwoPlayer/WhoAreSelected${i}` })).active,
              `player ${i + 1} in the pair draw`);
        }
        await host.waitFor({ path: open[shown.view] }, 60);
        if (shown.view === 'BattleGameMode') {
          // One look at the panel: a voter tile that is not there has flown with its vote.
          const active = new Set();
          const walk = (node) => { active.add(node.name); for (const c of node.children || []) walk(c); };
          walk(await host.cmd('tree', { path: 'BattleGameMode/voters' }));
          for (let i = 0; i < 12; i++) {
            const flown = server.log.some((l) => l.includes(`player=${players[i].id} (bot) votes`));
            assert.ok(active.has(`OnlyPlayerProfile${i}`) || flown, `BattleGameMode: a voter tile for player ${i + 1}`);
          }
        } else {
          for (let i = 0; i < 12; i++) {
            const place = await host.cmd('find', { path: places[shown.view](i) });
            assert.ok(place.active, `${shown.view}: a place for player ${i + 1}`);
          }
        }
        await settle(host, 30);
        await host.click(vote[shown.view]);
        const button = `${shown.view}/rectContinueButton`;
        await host.waitFor({ path: button }, 90);
        await settle(host, 30);
        await host.click(button);
        await until(async () => !(await host.cmd('find', { path: button })).visible, 'Continue taken', 20000);
      }
      assert.deepEqual([...seen].sort(), ['AnonymousGameMode', 'BattleGameMode', 'ExposedGameMode']);
      const end = await host.waitFor({ view: 'CeremonyView' }, 60);
      assert.equal(end.state.gameState, 'Finish');
      await settle(host, 240);
      const named = [];
      for (const path of ['CeremonyView/txtWinnerName', 'CeremonyView/rectRunnerUp1/txtNameRunnerUp1',
        'CeremonyView/rectRunnerUp2/txtNameRunnerUp2']) {
        const found = await host.cmd('find', { path });
        if (!found.visible) continue;
        assert.ok(roster.includes(found.text), `${path} names a player of the room: "${found.text}"`);
        named.push(found.text);
      }
      assert.ok(named.length >= 1, 'the podium names its winner');
      const shot = path.join(ctx.tmp('shots'), 'end.png');
      await host.screenshot(shot);
      assert.ok(fs.statSync(shot).size > 1000);
      t2.diagnostic(`questions played on ${seen.join(', ')}; podium: ${named.join(', ')}`);
    });
  });
});

// Every theme goes with every level: a theme away from its own level opens a room too.
test('a theme from another level creates a room', async (t) => {
  await t.test('for each level, a theme of another level: the PIN screen and the lobby, then back out', async (t2) => {
    await scenario(t2, async (ctx) => {
      const catalog = require('../../server/content/catalog.json');
      const server = await ctx.server();
      const { clients: [host] } = await toEntry(ctx, server, ['mixer']);
      let first = true;
      for (const level of catalog.levels) {
        const theme = catalog.themes.find((th) => th.level !== level.id);
        if (first) {
          await enterPlayer(ctx, host, 'Mixer', 'create');
          first = false;
        } else {
          await host.waitFor({ view: ENTRY }, 30);
          await settle(host, 120);
          await host.click('EnterPlayerView/rectContinueBtn');
          await settle(host, 60);
          await host.click('EnterPlayerView/rectCreateButton');
        }
        await host.waitFor({ view: 'LevelSelectorView' }, 30);
        await settle(host);
        await host.click(`LevelSelectorView/level_${level.id}`);
        await host.waitFor({ view: 'ThemeSelectorView' }, 30);
        await settle(host, 150);
        await host.click(`ThemeSelectorView/theme_${theme.id}`);
        const lobby = await host.waitFor({ view: 'LobbyView' }, 60);
        assert.match(lobby.state.roomPin, /^[A-Z2-9]{6}$/, `${level.id} × ${theme.id}`);
        assert.equal(lobby.state.popup, null, `${level.id} × ${theme.id}: no error`);
        await settle(host, 30);
        await host.click('LobbyView/btnClose');
        await host.waitFor({ popup: 'Do you want to exit' }, 20);
        await host.click('CommonView/btnInfoPositive');
      }
    });
  });
});

// A popup that comes while the loader runs is answered through its own button: the theme tap
// without a network is refused with "NoInternet", whose "Close" leaves the theme screen working.
test('an error while the loader runs is answered through its button', async (t) => {
  await t.test('a theme tap without a network: "NoInternet" over no loader; "Close" closes it; with the network ' +
    'back the next tap opens the room', async (t2) => {
    await scenario(t2, async (ctx) => {
      const server = await ctx.server();
      const { clients: [host] } = await toEntry(ctx, server, ['offline']);
      await enterPlayer(ctx, host, 'Offline', 'create');
      await host.waitFor({ view: 'LevelSelectorView' }, 30);
      await settle(host);
      await host.click('LevelSelectorView/level_spicy');
      await host.waitFor({ view: 'ThemeSelectorView' }, 30);
      await settle(host, 150);
      await host.cmd('network', { reachable: false });
      await host.click('ThemeSelectorView/theme_love');
      const refused = await host.waitFor({ popup: 'NoInternet' }, 20);
      assert.equal(refused.state.loader, false, 'no loader under the popup');
      assert.deepEqual(refused.state.popup.buttons, [tr('Close')]);
      await host.click('CommonView/btnInfoPositive');
      await until(async () => (await host.state()).popup === null, 'the popup closed');
      assert.equal((await host.state()).view, 'ThemeSelectorView');
      await host.cmd('network', { reachable: true });
      await host.click('ThemeSelectorView/theme_love');
      await host.waitFor({ view: 'LobbyView' }, 60);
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
