'use strict';
// A whole game played with the keyboard alone: no click, tap or typing at a path. Tab and
// Shift+Tab move the focus, Enter presses, typing goes to the field the focus reached, the vote
// lists are voted with the arrow keys, Escape is back. The picker's answer (`pick`) and the
// waits are not input.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { scenario, until } = require('./harness');
const { botAvatar } = require('../../server/src/avatar.js');

const QUESTION_SCREENS = new Set(['AnonymousGameMode', 'ExposedGameMode', 'BattleGameMode']);
// The vote lists' pressable parts: anonymous pills, exposed tiles, battle candidates.
const VOTE = /(rectPlayerProfileContainer\d+|btnVote|profilePlayer[12])$/;

const settle = (c, frames = 90) => c.cmd('wait', { frames, timeout: 120 }, 180000);

// Whether a focus path is the element a short path names ("View/name": that view, that name).
function isElement(focus, target) {
  if (!focus) return false;
  if (target instanceof RegExp) return target.test(focus);
  const want = target.split('/');
  const got = focus.split('/');
  return got[got.length - 1] === want[want.length - 1] && (want.length === 1 || got[0] === want[0]);
}

// Presses `key` until the focus is on `target`; a whole round without it fails with the way
// the focus went.
async function focusOn(c, target, key = 'Tab', max = 40) {
  const matches = (p) => isElement(p, target);
  const went = [];
  for (let i = 0; i < max; i++) {
    const r = await c.key(key);
    went.push(r.path);
    if (matches(r.path)) return r;
  }
  throw new Error(`the focus never reached ${target}; it went ${went.join(' → ')}`);
}

async function press(c, target) {
  await focusOn(c, target);
  return c.key('Enter');
}

test('a host plays a whole game with bots by the keyboard alone', async (t) => {
  await scenario(t, async (ctx) => {
    const server = await ctx.server({ bots: 3, botDelay: 5000, botGap: 300, botVoteDelay: 400, questions: 3,
      timeLimit: 8000, minPlayers: 3 });
    const [c] = await ctx.clients(server, ['keys']);
    await c.waitFor({ view: 'EnterPlayerView' }, 120);
    await settle(c, 120);

    // Player entry: the picture through the upload button, the gallery and the cropper.
    const file = path.join(ctx.tmp('pic'), 'me.png');
    fs.writeFileSync(file, botAvatar(7, 256));
    await c.cmd('pick', { file });
    await press(c, 'EnterPlayerView/rectUploadImage');
    await settle(c, 30);
    await press(c, 'btnUploadGallery');
    await settle(c, 30);
    await press(c, 'btnCropConfirm');
    await until(async () => !(await c.state()).loader, 'the picture upload to finish');

    // The name: Tab reaches the field, which starts its edit; typing goes there.
    const field = await focusOn(c, 'EnterPlayerView/inputPlayerName');
    assert.equal(field.focused, true);
    const typed = await c.cmd('type', { text: 'Kai Keys' });
    assert.equal(typed.text, 'Kai Keys');
    await press(c, 'EnterPlayerView/rectContinueBtn');
    await settle(c, 60);
    // Shift+Tab walks back the same way Tab came.
    await focusOn(c, 'EnterPlayerView/rectCreateButton', 'Shift+Tab');
    await c.key('Enter');

    await c.waitFor({ view: 'LevelSelectorView' }, 30);
    await settle(c);
    // Escape is the screen's back button: player entry again, then forward once more.
    await c.key('Escape');
    await c.waitFor({ view: 'EnterPlayerView' }, 30);
    await settle(c, 60);
    await press(c, 'EnterPlayerView/rectContinueBtn');
    await settle(c, 60);
    await press(c, 'EnterPlayerView/rectCreateButton');
    await c.waitFor({ view: 'LevelSelectorView' }, 30);
    await settle(c);
    await press(c, 'LevelSelectorView/level_mild');
    await c.waitFor({ view: 'ThemeSelectorView' }, 30);
    await settle(c, 150);
    await press(c, 'ThemeSelectorView/theme_friends');
    await c.waitFor({ view: 'LobbyView' }, 60);
    await until(async () => (await c.state()).players.length === 4, 'three bots in the lobby', 30000);
    await c.waitFor({ path: 'LobbyView/btnContinue' }, 30);
    await settle(c, 60);
    await press(c, 'LobbyView/btnContinue');

    const played = [];
    for (let question = 1; question <= 3; question++) {
      const shown = await until(async () => {
        const st = await c.state();
        return QUESTION_SCREENS.has(st.view) && st.gameState === 'Game' ? st : null;
      }, `question ${question} on screen`, 60000);
      // The arrows walk the vote list; Enter votes. The list comes after the screen's opening
      // (the battle's pair draw takes a while), so the arrows try until it is there. A battle may
      // have the host as a candidate, with nothing to vote for: then the host only waits.
      let voted = false;
      const went = [];
      for (let i = 0; i < 40 && !voted; i++) {
        const r = await c.key(i % 2 ? 'Right' : 'Down');
        went.push(r.path);
        if (r.path && VOTE.test(r.path)) voted = (await c.key('Enter')).taken;
        else await settle(c, 15);
        if ((await c.state()).resultArrived) break;
      }
      played.push(`${shown.view}${voted ? ' (voted)' : ` (arrows went ${[...new Set(went)].join(', ')})`}`);
      const button = `${shown.view}/rectContinueButton`;
      await c.waitFor({ path: button }, 60);
      await settle(c, 30);
      await press(c, button);
      await until(async () => !(await c.find(button)).visible, 'Continue taken', 20000);
    }
    t.diagnostic(`questions: ${played.join(', ')}`);
    // The host is never a candidate of its own anonymous or exposed vote list.
    for (const p of played.filter((q) => !q.startsWith('BattleGameMode'))) assert.ok(p.endsWith('(voted)'), p);
    assert.ok(played.some((p) => p.endsWith('(voted)')), `a vote cast with the arrow keys (${played.join(', ')})`);

    const end = await until(async () => {
      const st = await c.state();
      return st.view === 'CeremonyView' || st.view === 'GameOverView' ? st : null;
    }, 'the end of the game', 60000);
    assert.equal(end.gameState, 'Finish');
  });
});
