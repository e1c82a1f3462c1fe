'use strict';
// The room outlives its host: a four-player game whose host's process dies mid-game goes on to
// the podium for the other three, one of them moving it on; and a player the host removes from
// the lobby lands on player entry and cannot come back.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { scenario, until } = require('./harness');
const { tr } = require('./support');
const { ENTRY, QUESTION_SCREENS, settle, hostRoom, typePin, toEntry } = require('./flows');

const SHORT_PHONE = { screen: '1080x1920', safeArea: '0,96,0,64' };

// Pictures to look at: kept in WHOVOTE_E2E_SHOTS when it names a folder.
function shotPath(ctx, name) {
  return path.join(process.env.WHOVOTE_E2E_SHOTS || ctx.tmp('shots'), name);
}

const fill = (text, name) => text.replace('{[HostName]}', name).replace('{[PlayerName]}', name);

// The question screen `c` shows, once it shows one.
function onQuestion(c, what) {
  return until(async () => {
    const st = await c.state();
    return QUESTION_SCREENS.has(st.view) && st.gameState === 'Game' ? st : null;
  }, `${c.name}: ${what}`, 90000);
}

// One vote on the question screen `c` shows, through a tap where its screen takes votes; tried
// until the server has it (voting opens after each screen's entrance).
const VOTE_AT = {
  AnonymousGameMode: 'AnonymousGameMode/rectPlayerProfileContainer1',
  ExposedGameMode: 'ExposedGameMode/ExposedVoter1/btnVote',
  BattleGameMode: 'BattleGameMode/profilePlayer1',
};
async function vote(server, c, queNo) {
  const st = await onQuestion(c, `question ${queNo}`);
  const from = server.log.length;
  const mine = new RegExp(`player=${st.playerId} <- answer \\{"queNo":"${queNo}"`);
  await until(async () => {
    if (server.log.slice(from).some((l) => mine.test(l))) return true;
    await c.click(VOTE_AT[st.view]).catch(() => null);
    return server.log.slice(from).some((l) => mine.test(l));
  }, `${c.name} voting on ${st.view}`, 60000, 700);
  return st;
}

// Taps the result's Continue on `c` once it shows.
async function moveOn(c, view) {
  const button = `${view}/rectContinueButton`;
  await c.waitFor({ path: button }, 60);
  await settle(c, 30);
  await c.click(button);
  await until(async () => !(await c.cmd('find', { path: button })).visible, `${c.name}: Continue taken`, 20000);
}

test('the host\'s process is killed on a result: the others see who they wait for, the longest seated ' +
  'player gets Continue after the host wait, the rest a notice, and the three play on to the podium', async (t) => {
  await scenario(t, async (ctx) => {
    const server = await ctx.server({ minPlayers: 4 });
    // Bo plays in Finnish on a short phone, so the pictures show both.
    const boFi = ctx.client(server, { name: 'hbo-fi', lang: 'fi', ...SHORT_PHONE });
    const { clients: [host, ann, cy] } = await toEntry(ctx, server, ['hhost', 'hann', 'hcy']);
    await boFi.waitFor({ view: ENTRY }, 120);
    const pin = await hostRoom(ctx, host, 'Hana Host');
    // One after the other: Ann sits down first, so the role is hers when the host is gone.
    for (const [c, name] of [[ann, 'Ann'], [boFi, 'Bo'], [cy, 'Cy']]) {
      await typePin(ctx, c, name, pin);
      await c.waitFor({ view: 'LobbyView' }, 60);
    }
    await host.waitFor({ path: 'LobbyView/btnContinue' }, 60);
    await settle(host, 60);
    await host.click('LobbyView/btnContinue');

    const players = [host, ann, boFi, cy];
    const [first] = await Promise.all(players.map((c) => vote(server, c, 1)));
    await host.waitFor({ path: `${first.view}/rectContinueButton` }, 60);
    await host.kill(); // the phone's app dies with the result on screen

    const stayers = [ann, boFi, cy];
    const waitingText = (c) => fill(tr('HOST_WAITING', c === boFi ? 'fi' : 'en'), 'Hana Host');
    await Promise.all(stayers.map((c) => c.waitFor({ text: waitingText(c) }, 60)));
    await settle(cy, 30);
    await boFi.screenshot(shotPath(ctx, 'host-away-short-fi.png'));
    await cy.screenshot(shotPath(ctx, 'host-away-tall-en.png'));

    // The default host wait, then Ann hosts: her Continue, a notice for Bo and Cy.
    const noticeText = (c) => fill(tr('HOST_CHANGED', c === boFi ? 'fi' : 'en'), 'Ann');
    // The notice stays a few seconds: its picture is taken as soon as it shows.
    const told = Promise.all([[boFi, 'new-host-short-fi.png'], [cy, 'new-host-tall-en.png']].map(
      ([c, shot]) => c.waitFor({ text: noticeText(c) }, 60).then(() => settle(c, 30)).then(() => c.screenshot(shotPath(ctx, shot)))));
    await ann.waitFor({ path: `${first.view}/rectContinueButton` }, 60);
    await told;
    assert.equal((await ann.state()).isHost, true);
    for (const c of [boFi, cy]) {
      const st = await c.state();
      assert.equal(st.isHost, false, c.name);
      assert.equal((await c.find(`${first.view}/rectContinueButton`)).visible, false, `${c.name} has no Continue`);
    }
    await server.logLine(/host role \S+ -> /, 10000);

    // Ann moves the game on to the end; the three vote on every question.
    await moveOn(ann, first.view);
    for (let queNo = 2; queNo <= 3; queNo++) {
      const [st] = await Promise.all(stayers.map((c) => vote(server, c, queNo)));
      await moveOn(ann, st.view);
    }
    for (const c of stayers) {
      const end = await until(async () => {
        const st = await c.state();
        return ['CeremonyView', 'GameOverView'].includes(st.view) ? st : null;
      }, `${c.name} at the end`, 60000);
      assert.equal(end.view, 'CeremonyView', `${c.name} on the podium`);
    }
  });
});

test('the host removes a player from the lobby with a right click and Yes; the player is told, lands on ' +
  'player entry and cannot join that room again', async (t) => {
  await scenario(t, async (ctx) => {
    const server = await ctx.server();
    const { clients: [host] } = await toEntry(ctx, server, ['khost']);
    const gone = ctx.client(server, { name: 'kgone', lang: 'fi', ...SHORT_PHONE });
    await gone.waitFor({ view: ENTRY }, 120);
    const pin = await hostRoom(ctx, host, 'Kim Host');
    await typePin(ctx, gone, 'Pekka', pin);
    await gone.waitFor({ view: 'LobbyView' }, 60);
    await until(async () => (await host.state()).players.length === 2, 'Pekka in the host\'s lobby');
    await settle(host, 60);

    await host.cmd('click', { path: 'LobbyView/PlayerPill2', button: 'right' });
    const ask = await host.waitFor({ popup: fill(tr('KICK_CONFIRM'), 'Pekka') }, 20);
    assert.deepEqual(ask.state.popup.buttons, [tr('Yes'), tr('No')]);
    await settle(host, 30);
    await host.screenshot(shotPath(ctx, 'kick-confirm-tall-en.png'));
    await host.click('CommonView/btnInfoPositive');

    const told = await gone.waitFor({ popup: 'KICKED_BY_HOST' }, 30);
    assert.equal(told.state.popup.text, tr('KICKED_BY_HOST', 'fi'));
    assert.deepEqual(told.state.popup.buttons, [tr('Close', 'fi')]);
    await settle(gone, 30);
    await gone.screenshot(shotPath(ctx, 'kicked-short-fi.png'));
    await gone.click('CommonView/btnInfoPositive');
    await gone.waitFor({ view: ENTRY }, 30);
    await until(async () => (await host.state()).players.length === 1, 'Pekka gone from the host\'s roster');

    // The same device tries the PIN again: told again, back on player entry, not in the room.
    await settle(gone, 60);
    if (!(await gone.find('EnterPlayerView/rectJoinButton')).visible) {
      await gone.click('EnterPlayerView/rectContinueBtn'); // the name and picture are kept
      await settle(gone, 60);
    }
    await gone.click('EnterPlayerView/rectJoinButton');
    await until(async () => (await gone.state()).overlays.includes('JoinGameView'), 'the PIN screen again');
    await settle(gone, 60);
    await gone.type('JoinGameView/inputFieldGamePin', pin);
    await gone.waitFor({ popup: 'KICKED_BY_HOST' }, 30);
    await gone.click('CommonView/btnInfoPositive');
    await gone.waitFor({ view: ENTRY }, 30);
    await server.logLine(/join \S+ refused: removed by the host/, 10000);
    assert.equal((await host.state()).players.length, 1);
  });
});
