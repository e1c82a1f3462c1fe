'use strict';
// Resident memory of a host through a 12-player game (the host and 11 bots on the reference
// server), sampled with the automation `stats` command at each step of the game.
//   node bench/app/game12.js WHOVOTE_BINARY
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const { startServer, startClient, until } = require('../../tests/e2e/harness');
const { botAvatar } = require('../../server/src/avatar.js');

if (process.argv[2]) process.env.WHOVOTE_BIN = path.resolve(process.argv[2]);
(async () => {
  const server = await startServer({ bots: 11, botDelay: 5000, botGap: 100, botVoteDelay: 800, questions: 3, timeLimit: 8000, minPlayers: 3 });
  const c = startClient(server, { name: 'memhost' });
  const settle = (n = 90) => c.cmd('wait', { frames: n, timeout: 30 });
  const png = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'whovote-bench-')), 'me.png');
  fs.writeFileSync(png, botAvatar(3, 256));
  const samples = [];
  const sample = async (label) => { const s = await c.cmd('stats'); samples.push([label, s]); };
  try {
    await c.waitFor({ view: 'EnterPlayerView' }, 60); await settle(120); await sample('entry');
    await c.cmd('pick', { file: png }); await c.click('EnterPlayerView/rectUploadImage'); await settle(30);
    await c.click('EnterPlayerView/btnUploadGallery'); await settle(30); await c.click('EnterPlayerView/btnCropConfirm');
    await until(async () => !(await c.state()).loader, 'upload');
    await c.type('EnterPlayerView/inputPlayerName', 'Mem Host'); await c.click('EnterPlayerView/rectContinueBtn'); await settle(60);
    await c.click('EnterPlayerView/rectCreateButton'); await c.waitFor({ view: 'LevelSelectorView' }, 30); await settle();
    await c.click('LevelSelectorView/level_mild'); await c.waitFor({ view: 'ThemeSelectorView' }, 30); await settle(150);
    await c.click('ThemeSelectorView/theme_friends'); await c.waitFor({ view: 'LobbyView' }, 60);
    await until(async () => (await c.state()).players.length === 12, '12 players', 60000); await settle(60); await sample('lobby 12');
    await c.click('LobbyView/btnContinue');
    const screens = new Set(['AnonymousGameMode', 'ExposedGameMode', 'BattleGameMode']);
    for (let q = 1; q <= 3; q++) {
      const st = await until(async () => { const s = await c.state(); return screens.has(s.view) ? s : null; }, 'question', 60000);
      await settle(60); await sample(`question ${q} ${st.view}`);
      const b = `${st.view}/rectContinueButton`;
      await c.waitFor({ path: b }, 60); await settle(30); await sample(`result ${q}`);
      await c.click(b);
      await until(async () => !(await c.cmd('find', { path: b })).visible, 'continue', 20000);
    }
    await until(async () => ['CeremonyView','GameOverView'].includes((await c.state()).view), 'end', 60000);
    await settle(180); await sample('ceremony');
  } catch (e) { console.log('stopped early:', e.message); }
  const mib = (b) => (b / 1048576).toFixed(1);
  for (const [label, s] of samples) console.log(`${label.padEnd(32)} ${mib(s.rss)} MiB   peak ${mib(s.peakRss)} MiB`);
  await c.quit(); await server.stop();
})();
