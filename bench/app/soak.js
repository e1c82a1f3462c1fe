'use strict';
// Resident memory of a host over many 12-player games (the host and 11 bots on the reference
// server with its default settings), with a window at phone size: run it under an X server
// with the phone's scale (soak.sh does: xvfb-run, QT_SCALE_FACTOR=3.0867, 1284x2778 device
// pixels). Game after game until DURATION seconds have passed (the game under way is finished;
// at least one game is played): the host uploads a picture once, then creates a room (levels
// and themes in turn), waits for the 12 players, votes on every question, taps Continue after
// each result and "Play again" on the podium.
//
// RSS and its peak are read from /proc every 10 s (VmRSS, VmHWM, whatever the client does;
// WHOVOTE_SOAK_SAMPLE_MS sets another interval), with the screen shown then;
// at the end of each game also the automation `stats` (the renderer's cache bytes, and the
// game's paints and slow frames) and the largest kinds of the process's mappings (smaps).
// Prints a line per game and a summary: first, last and largest sample, and the slope of the
// end-of-game RSS per game and per hour (least squares, from the second game on, so the
// first game's warm-up is left out). With OUT the samples go to that file as JSON too.
//   node bench/app/soak.js WHOVOTE_BIN DURATION_SECONDS [OUT.json]
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const { startServer, startClient, until, windowNote } = require('../../tests/e2e/harness');
const { botAvatar } = require('../../server/src/avatar.js');
const { residentByMapping } = require('./smaps');

const [bin, durationArg, outFile] = process.argv.slice(2);
if (!bin || !durationArg) {
  console.error('usage: node soak.js WHOVOTE_BIN DURATION_SECONDS [OUT.json]');
  process.exit(2);
}
process.env.WHOVOTE_BIN = path.resolve(bin);
const DURATION_MS = Number(durationArg) * 1000;
const SAMPLE_MS = Number(process.env.WHOVOTE_SOAK_SAMPLE_MS || 10000);
const MIB = 1048576;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mib = (b) => (b / MIB).toFixed(1);

function status(pid) {
  const out = {};
  for (const line of fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n')) {
    const m = /^(VmRSS|VmHWM|RssAnon|RssFile|Threads):\s+(\d+)/.exec(line);
    if (m) out[m[1]] = m[1] === 'Threads' ? Number(m[2]) : Number(m[2]) * 1024;
  }
  return out;
}

// The largest kinds of mapping: the heap, anonymous maps (glibc arenas, big images), shared
// memory (the X backing store), and files by name.
function mappings(pid) {
  return [...residentByMapping(pid)].sort((a, b) => b[1] - a[1]).slice(0, 8);
}

// Least-squares slope of y over x.
function slope(points) {
  if (points.length < 2) return NaN;
  const n = points.length;
  const mx = points.reduce((s, p) => s + p[0], 0) / n, my = points.reduce((s, p) => s + p[1], 0) / n;
  const sxx = points.reduce((s, p) => s + (p[0] - mx) ** 2, 0);
  return sxx ? points.reduce((s, p) => s + (p[0] - mx) * (p[1] - my), 0) / sxx : NaN;
}

async function view(c, names, timeoutMs = 120000) {
  const set = new Set([].concat(names));
  return until(async () => { const s = await c.state(); return set.has(s.view) ? s : null; }, `view ${[...set]}`, timeoutMs, 250);
}
async function visible(c, p, timeoutMs = 60000) {
  await until(async () => (await c.cmd('find', { path: p })).visible, `${p} visible`, timeoutMs, 250);
}
// A tap that may find the screen moved on (a question closed by the time limit): noted, not fatal.
async function tryClick(c, p) {
  try { await c.click(p); return true; } catch { return false; }
}

const LEVELS = [['mild', 'friends'], ['spicy', 'party'], ['wild', 'secrets'], ['mild', 'family'], ['spicy', 'office'], ['wild', 'love']];
const OPEN = {
  AnonymousGameMode: 'AnonymousGameMode/btnVote11',
  ExposedGameMode: 'ExposedGameMode/playerVoteSystem/ExposedVoter11/btnVote',
  BattleGameMode: 'BattleGameMode/voters/OnlyPlayerProfile11',
};
const VOTE = { ...OPEN, BattleGameMode: 'BattleGameMode/profilePlayer1' };
const QUESTIONS = new Set(Object.keys(OPEN));
const ENDS = ['CeremonyView', 'GameOverView'];

async function playGame(c, game) {
  const [level, theme] = LEVELS[game % LEVELS.length];
  await sleep(1500);
  await c.click('EnterPlayerView/rectContinueBtn'); await sleep(1200);
  await c.click('EnterPlayerView/rectCreateButton'); await view(c, 'LevelSelectorView'); await sleep(1500);
  await c.click(`LevelSelectorView/level_${level}`); await view(c, 'ThemeSelectorView'); await sleep(2500);
  await c.click(`ThemeSelectorView/theme_${theme}`); await view(c, 'LobbyView');
  await until(async () => (await c.state()).players.length === 12, '12 players', 120000, 500);
  await visible(c, 'LobbyView/btnContinue'); await sleep(1500);
  await c.click('LobbyView/btnContinue');
  let questions = 0;
  for (;;) {
    const st = await view(c, [...QUESTIONS, ...ENDS]);
    if (ENDS.includes(st.view)) return { view: st.view, questions };
    questions++;
    const q = st.view;
    try { await visible(c, OPEN[q], 30000); await sleep(800); await tryClick(c, VOTE[q]); } catch { /* closed before we voted */ }
    const b = `${q}/rectContinueButton`;
    await visible(c, b, 90000); await sleep(1500);
    await c.click(b);
    await until(async () => !(await c.cmd('find', { path: b })).visible, 'Continue taken', 30000, 250);
  }
}

(async () => {
  // The reference server's defaults: the harness's own are shorter games (three questions).
  const server = await startServer({ bots: 11, botDelay: null, questions: 8 });
  const c = startClient(server, { name: 'soakhost', window: true });
  const samples = [];
  const games = [];
  const t0 = Date.now();
  const since = () => (Date.now() - t0) / 1000;
  let timer = null;
  const sample = () => {
    let s;
    try { s = status(c.proc.pid); } catch { return; /* gone */ }
    const at = { t: since(), rss: s.VmRSS, hwm: s.VmHWM, anon: s.RssAnon, file: s.RssFile, threads: s.Threads };
    samples.push(at);
    c.state().then((st) => { at.view = st.view; }, () => {});
    c.cmd('stats').then((st) => { at.cacheBytes = st.cacheBytes; }, () => {});
  };
  try {
    await view(c, 'EnterPlayerView');
    sample();
    timer = setInterval(sample, SAMPLE_MS);
    await sleep(2000);
    const png = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'whovote-soak-')), 'me.png');
    fs.writeFileSync(png, botAvatar(3, 256));
    await c.cmd('pick', { file: png }); await c.click('EnterPlayerView/rectUploadImage'); await sleep(600);
    await c.click('EnterPlayerView/btnUploadGallery'); await sleep(600); await c.click('EnterPlayerView/btnCropConfirm');
    await until(async () => !(await c.state()).loader, 'upload', 30000, 250);
    await c.type('EnterPlayerView/inputPlayerName', 'Soak Host');
    console.log(`${'game'.padStart(4)} ${'end s'.padStart(7)} ${'questions'.padStart(9)}  ${'RSS'.padStart(7)} ${'peak'.padStart(7)}  caches (sprites/shadows/gradients/texts/masks MiB)`);
    for (let g = 0; g === 0 || Date.now() - t0 < DURATION_MS; g++) {
      const r = await playGame(c, g);
      await sleep(8000); // the podium's entrance is over
      const st = await c.cmd('stats', { reset: true });
      const s = status(c.proc.pid);
      const m = mappings(c.proc.pid);
      const cache = st.cacheBytes || {};
      games.push({ game: g + 1, t: since(), questions: r.questions, end: r.view, rss: s.VmRSS, hwm: s.VmHWM, cacheBytes: cache,
        paints: st.paints, slow: st.slow, frameMs: st.frameMs, engine: st.engine, mappings: m });
      const cs = ['sprites', 'shadows', 'gradients', 'texts', 'masks'].map((k) => (cache[k] === undefined ? '-' : mib(cache[k]))).join('/');
      console.log(`${String(g + 1).padStart(4)} ${since().toFixed(0).padStart(7)} ${String(r.questions).padStart(9)}  ${mib(s.VmRSS).padStart(7)} ${mib(s.VmHWM).padStart(7)}  ${cs}` +
        `   frames: ${st.paints} paints, ${st.slow} over 16.7 ms, max ${st.frameMs.max} ms`);
      if (g === 0) console.log(`      ${windowNote(st)}`);
      console.log(`      ${m.map(([k, v]) => `${k} ${mib(v)}`).join(', ')}`);
      if (st.engine) {
        const e = st.engine;
        console.log(`      engine: ${e.components} components (${e.activeComponents} live), ${e.elements} elements, ` +
          `${e.tweens} tweens, ${e.routines} routines`);
      }
      const again = r.view === 'CeremonyView' ? 'CeremonyView/rectRestart' : 'GameOverView/btnTryAgain';
      await visible(c, again, 30000);
      await c.click(again);
      await view(c, 'EnterPlayerView');
    }
  } catch (e) {
    console.log('stopped early:', e.message);
  } finally {
    clearInterval(timer);
  }
  sample();
  if (samples.length) {
    const max = samples.reduce((a, b) => (b.rss > a.rss ? b : a));
    const first = samples[0], last = samples[samples.length - 1];
    console.log(`RSS samples every ${SAMPLE_MS / 1000} s over ${last.t.toFixed(0)} s: first ${mib(first.rss)} MiB, last ${mib(last.rss)} MiB, ` +
      `max ${mib(max.rss)} MiB at ${max.t.toFixed(0)} s (${max.view || '-'}), peak (VmHWM) ${mib(last.hwm)} MiB`);
    if (max.cacheBytes) console.log(`  caches at the max: ${Object.entries(max.cacheBytes).map(([k, v]) => `${k} ${mib(v)}`).join(', ')} MiB`);
  }
  if (games.length) {
    const later = games.slice(1);
    const perGame = slope(later.map((g) => [g.game, g.rss]));
    const perHour = slope(later.map((g) => [g.t / 3600, g.rss]));
    console.log(`${games.length} games; RSS at the end of game 1 ${mib(games[0].rss)} MiB, of the last ${mib(games[games.length - 1].rss)} MiB; ` +
      `slope from game 2 on: ${Number.isNaN(perGame) ? '-' : (perGame / 1024).toFixed(0)} KiB per game, ` +
      `${Number.isNaN(perHour) ? '-' : mib(perHour)} MiB per hour`);
  }
  if (outFile) fs.writeFileSync(outFile, JSON.stringify({ samples, games }, null, 1));
  await c.quit().catch(() => {});
  await server.stop();
})();
