'use strict';
// Frame figures of the client with a real window at phone size, in one run on one machine.
// Run under an X server with the phone's scale (run.sh does: xvfb-run, QT_SCALE_FACTOR=3.0867,
// so the 416x900 window is 1284x2778 device pixels):
//   1. a still entry screen: the process's CPU over IDLE_SECONDS (utime+stime from /proc),
//      and the paints and ticks the automation `stats` counted meanwhile;
//   2. a 12-player game (the host and 11 bots on the reference server) with the client pinned
//      to CPUS (default two cores): automation `stats` frame figures for each question (votes
//      coming in, the result; the battle's voters flying to their candidates) and the whole game.
//   node bench/app/frames.js WHOVOTE_BIN [CPUS] [IDLE_SECONDS]
// With WHOVOTE_BENCH_SMAPS=FILE the client's resident bytes by mapping at the game's end go to
// FILE as JSON (libmaps.js shows them beside the bare window's).
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const { execFileSync } = require('node:child_process');
const { startServer, startClient, until, windowNote } = require('../../tests/e2e/harness');
const { botAvatar } = require('../../server/src/avatar.js');
const { residentByMapping } = require('./smaps');

const [bin, cpusArg, idleArg] = process.argv.slice(2);
if (!bin) {
  console.error('usage: node frames.js WHOVOTE_BIN [CPUS] [IDLE_SECONDS]');
  process.exit(2);
}
process.env.WHOVOTE_BIN = path.resolve(bin);
const CPUS = cpusArg || '0,1';
const IDLE_SECONDS = Number(idleArg || 10);
const TICK = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Seconds of CPU the process (all its threads) has used.
function cpuSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / TICK; // utime, stime
}

// Waits by polling `state` from outside: an automation `wait` checks every frame, which would
// keep the frame clock awake and count ticks that a player's phone would not have.
async function view(c, name, timeoutMs = 60000) {
  await until(async () => (await c.state()).view === name, `view ${name}`, timeoutMs, 200);
}
async function visible(c, p, timeoutMs = 60000) {
  await until(async () => (await c.cmd('find', { path: p })).visible, `${p} visible`, timeoutMs, 200);
}

function row(label, s) {
  const f = s.frameMs;
  const pct = (n, d) => (d ? ((100 * n) / d).toFixed(2) : '-');
  return `${label.padEnd(30)} ${String(s.ticks).padStart(6)} ${String(s.paints).padStart(6)} ` +
    `${f.p50.toFixed(1).padStart(6)} ${f.p95.toFixed(1).padStart(6)} ${f.p99.toFixed(1).padStart(6)} ` +
    `${f.max.toFixed(1).padStart(7)} ${String(s.slow).padStart(5)} (${pct(s.slow, s.paints)} % of paints) ` +
    `${String(s.frozen).padStart(3)} ${String(s.idlePaints).padStart(4)}`;
}
const HEADER = `${'phase'.padEnd(30)}  ticks paints    p50    p95    p99     max  slow                     frozen idle`;

async function idle(server) {
  const c = startClient(server, { name: 'idle', window: true });
  try {
    await view(c, 'EnterPlayerView');
    await sleep(3000); // the entry screen's own entrance is over
    await c.cmd('stats', { reset: true });
    const pid = c.proc.pid;
    const cpu0 = cpuSeconds(pid);
    const t0 = process.hrtime.bigint();
    await sleep(IDLE_SECONDS * 1000);
    const cpu1 = cpuSeconds(pid);
    const wall = Number(process.hrtime.bigint() - t0) / 1e9;
    const s = await c.cmd('stats');
    console.log(windowNote(s));
    console.log(`still entry screen, ${wall.toFixed(1)} s: CPU ${((100 * (cpu1 - cpu0)) / wall).toFixed(2)} % of one core ` +
      `(utime+stime ${(cpu1 - cpu0).toFixed(2)} s), ticks ${s.ticks}, paints ${s.paints}, idle paints ${s.idlePaints}, ` +
      `RSS ${(s.rss / 1048576).toFixed(1)} MiB`);
  } finally {
    await c.quit().catch(() => {});
  }
}

async function game(server) {
  const c = startClient(server, { name: 'framehost', window: true });
  execFileSync('taskset', ['-a', '-c', '-p', CPUS, String(c.proc.pid)], { stdio: 'ignore' });
  const png = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'whovote-bench-')), 'me.png');
  fs.writeFileSync(png, botAvatar(3, 256));
  const rows = [];
  const total = { ticks: 0, paints: 0, slow: 0, frozen: 0, idlePaints: 0, max: 0 };
  const take = async (label) => {
    const s = await c.cmd('stats', { reset: true });
    rows.push(row(label, s));
    for (const k of ['ticks', 'paints', 'slow', 'frozen', 'idlePaints']) total[k] += s[k];
    total.max = Math.max(total.max, s.frameMs.max);
  };
  try {
    await view(c, 'EnterPlayerView');
    await sleep(2000);
    await c.cmd('pick', { file: png }); await c.click('EnterPlayerView/rectUploadImage'); await sleep(600);
    await c.click('EnterPlayerView/btnUploadGallery'); await sleep(600); await c.click('EnterPlayerView/btnCropConfirm');
    await until(async () => !(await c.state()).loader, 'upload');
    await c.type('EnterPlayerView/inputPlayerName', 'Frame Host'); await c.click('EnterPlayerView/rectContinueBtn'); await sleep(1000);
    await c.click('EnterPlayerView/rectCreateButton'); await view(c, 'LevelSelectorView'); await sleep(1500);
    await c.click('LevelSelectorView/level_mild'); await view(c, 'ThemeSelectorView'); await sleep(2500);
    await c.click('ThemeSelectorView/theme_friends'); await view(c, 'LobbyView');
    await c.cmd('stats', { reset: true });
    await until(async () => (await c.state()).players.length === 12, '12 players', 60000, 200); await sleep(1500);
    await take('lobby filling to 12');
    await c.click('LobbyView/btnContinue');
    const screens = new Set(['AnonymousGameMode', 'ExposedGameMode', 'BattleGameMode']);
    let first = true;
    for (let q = 1; q <= 3; q++) {
      const st = await until(async () => { const s = await c.state(); return screens.has(s.view) ? s : null; }, 'question', 60000, 100);
      if (first) { await c.cmd('stats', { reset: true }); first = false; }
      const b = `${st.view}/rectContinueButton`;
      await visible(c, b);
      await sleep(1000);
      await take(`question ${q} ${st.view} + result`);
      await c.click(b);
      await until(async () => !(await c.cmd('find', { path: b })).visible, 'continue', 20000, 200);
    }
    await until(async () => ['CeremonyView', 'GameOverView'].includes((await c.state()).view), 'end', 60000, 200);
    await sleep(6000);
    await take('ceremony');
  } catch (e) {
    console.log('stopped early:', e.message);
  }
  console.log(`12-player game, host with a window pinned to CPUs ${CPUS} (work per frame = tick + paint, ms):`);
  console.log(HEADER);
  for (const r of rows) console.log(r);
  console.log(`all of it: ${total.paints} paints, ${total.slow} over 16.7 ms (${total.paints ? ((100 * total.slow) / total.paints).toFixed(2) : '-'} %), ` +
    `${total.frozen} over 700 ms, longest ${total.max.toFixed(1)} ms, ${total.idlePaints} idle paints`);
  const s = await c.cmd('stats');
  if (process.env.WHOVOTE_BENCH_SMAPS) {
    fs.writeFileSync(process.env.WHOVOTE_BENCH_SMAPS, JSON.stringify(Object.fromEntries(residentByMapping(c.proc.pid))));
  }
  console.log(windowNote(s));
  console.log(`resident memory at the end: ${(s.rss / 1048576).toFixed(1)} MiB (peak ${(s.peakRss / 1048576).toFixed(1)} MiB)`);
  await c.quit().catch(() => {});
}

(async () => {
  const server = await startServer({ bots: 11, botDelay: 5000, botGap: 100, botVoteDelay: 800, questions: 3, timeLimit: 8000, minPlayers: 3 });
  try {
    await idle(server);
    await game(server);
  } finally {
    await server.stop();
  }
})();
