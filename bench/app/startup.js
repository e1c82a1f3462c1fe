'use strict';
// Start-up and memory figures of the client next to a bare Qt window, in one run on one machine.
//   node bench/app/startup.js WHOVOTE_BIN BARE_QT_BIN [ROUNDS] [--cold-only]
// Prints plain-text tables; run.sh builds the programs and calls this. The platform is
// QT_QPA_PLATFORM (default offscreen); under an X server (xcb, run.sh uses xvfb-run with
// QT_SCALE_FACTOR=3.0867) both windows are 416x900, 1284x2778 device pixels, and only the windowed
// rows are measured. --cold-only: the cold-start table alone.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const positional = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const COLD_ONLY = process.argv.includes('--cold-only');
const [whovote, bare, roundsArg] = positional;
if (!whovote || !bare) {
  console.error('usage: node startup.js WHOVOTE_BIN BARE_QT_BIN [ROUNDS]');
  process.exit(2);
}
process.env.WHOVOTE_BIN = whovote;
const { startServer, startClient, placePhoneWindow, windowNote } = require('../../tests/e2e/harness');

const ROUNDS = Number(roundsArg || 7);
const DEAD = ['--api-url', 'http://127.0.0.1:9/api/v1', '--socket-url', 'http://127.0.0.1:9'];
const MB = (b) => (b / (1024 * 1024)).toFixed(1);
const PLATFORM = process.env.QT_QPA_PLATFORM || 'offscreen';
const X11 = PLATFORM === 'xcb';
// Logical pixels on X (the scale factor makes them the phone's device pixels).
const BARE_SIZE = X11 ? '416x900' : '1284x2778';

function isolatedEnv(home) {
  return {
    ...process.env,
    QT_QPA_PLATFORM: PLATFORM,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: home,
    HOME: home,
  };
}

// Spawns `bin args`, writes `input` at once, resolves with ms from spawn to the first stdout line
// that `done` accepts, that line parsed, and the spawn time (process.hrtime, ns); the process is
// then left to `finish`.
function timeToLine(bin, args, env, input, done) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const proc = spawn(bin, args, { env, stdio: ['pipe', 'pipe', 'ignore'] });
    proc.on('error', reject);
    const rl = readline.createInterface({ input: proc.stdout });
    let answered = false;
    rl.on('line', (line) => {
      let msg;
      try { msg = JSON.parse(line); } catch { return; }
      if (answered || !done(msg)) return;
      answered = true;
      resolve({ ms: Number(process.hrtime.bigint() - started) / 1e6, started, msg, proc, rl });
    });
    proc.once('exit', (code) => { if (!answered) reject(new Error(`${path.basename(bin)} exited (${code}) first`)); });
    if (input) proc.stdin.write(input);
  });
}

// Sends one request to a process started by timeToLine and resolves with its answer.
function ask(run, request) {
  return new Promise((resolve) => {
    const onLine = (line) => {
      let msg;
      try { msg = JSON.parse(line); } catch { return; }
      if (msg.id !== request.id) return;
      run.rl.off('line', onLine);
      resolve(msg);
    };
    run.rl.on('line', onLine);
    run.proc.stdin.write(JSON.stringify(request) + '\n');
  });
}

async function endProcess(proc, quitLine) {
  if (proc.exitCode !== null) return;
  const exited = new Promise((r) => proc.once('exit', r));
  if (quitLine) proc.stdin.write(quitLine); else proc.kill('SIGTERM');
  const timer = setTimeout(() => proc.kill('SIGKILL'), 15000);
  await exited;
  clearTimeout(timer);
}

async function bareStart() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-bare-'));
  const run = await timeToLine(bare, [BARE_SIZE], isolatedEnv(home), null, (m) => m.firstFrame);
  await endProcess(run.proc);
  fs.rmSync(home, { recursive: true, force: true });
  return { ms: Number(BigInt(run.msg.monotonicNs) - run.started) / 1e6, rss: run.msg.rss };
}

// The client's first frame. With a window: spawn to the end of its first paint, which it stamps
// on the same monotonic clock (`stats` firstPaint); RSS then. Headless: spawn to the answer to
// "2 frames ticked" sent at spawn; RSS when asked right after.
let windowSeen = false;
async function clientStart(headless) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-client-'));
  const args = [...(headless ? ['--headless'] : []), '--automation', '--profile', 'bench', ...DEAD, '--lang', 'en'];
  const input = '{"id":1,"cmd":"wait","frames":2,"timeout":120}\n';
  if (!headless && X11) placePhoneWindow(path.join(home, 'config'), 'bench');
  const run = await timeToLine(whovote, args, isolatedEnv(home), input, (m) => m.id === 1);
  let stats = await ask(run, { id: 2, cmd: 'stats' });
  for (let id = 3; !headless && !stats.result.firstPaint && id < 200; id++) {
    await new Promise((r) => setTimeout(r, 20));
    stats = await ask(run, { id, cmd: 'stats' });
  }
  await endProcess(run.proc, '{"id":999,"cmd":"quit"}\n');
  fs.rmSync(home, { recursive: true, force: true });
  if (headless) return { ms: run.ms, rss: stats.result.rss };
  const first = stats.result.firstPaint;
  if (!first) throw new Error('the window never painted');
  if (!windowSeen && X11) {
    windowSeen = true;
    console.log(windowNote(stats.result));
  }
  return { ms: Number(BigInt(first.monotonicNs) - run.started) / 1e6, rss: first.rss };
}

function summary(values) {
  const s = [...values].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
}

// A program's first frame leaves work behind it once it has stamped: the X server copies that
// frame out of its shared memory and tears the window down, the kernel frees its pages. Spawned
// straight after, the next program would pay for it (both are pinned to the same cores), so each
// timed start follows a pause in which the previous one's remains settle. STARTUP_SETTLE_MS=0
// times them back to back as before.
const SETTLE_MS = Number(process.env.STARTUP_SETTLE_MS ?? 300);
const settle = () => new Promise((r) => setTimeout(r, SETTLE_MS));

async function coldStart() {
  const rows = { bare: [], window: [], headless: [] };
  await bareStart(); await clientStart(false); // warm the file cache once, not counted
  for (let i = 0; i < ROUNDS; i++) {
    await settle();
    rows.bare.push(await bareStart());
    await settle();
    rows.window.push(await clientStart(false));
    if (!X11) { await settle(); rows.headless.push(await clientStart(true)); }
  }
  const where = X11 ? `X server, 416x900 at scale ${process.env.QT_SCALE_FACTOR || 1}` : 'offscreen platform, 1284x2778';
  console.log(`== cold start to the first drawn frame, ${where} (${ROUNDS} rounds, alternating, ${SETTLE_MS} ms apart; ms from spawn; load ${os.loadavg()[0].toFixed(1)})`);
  console.log('program                          min   median      max   RSS at first frame (MiB, median)');
  const base = summary(rows.bare.map((r) => r.ms)).median;
  const programs = [['bare Qt window', 'bare'], [`whovote (window, ${X11 ? 'X' : 'offscreen'})`, 'window']];
  if (!X11) programs.push(['whovote --headless', 'headless']);
  for (const [label, key] of programs) {
    const t = summary(rows[key].map((r) => r.ms));
    const m = summary(rows[key].map((r) => r.rss));
    const ratio = key === 'bare' ? '' : `   (${(t.median / base).toFixed(2)}x bare)`;
    console.log(`${label.padEnd(28)} ${t.min.toFixed(0).padStart(7)} ${t.median.toFixed(0).padStart(8)} ${t.max.toFixed(0).padStart(8)}   ${MB(m.median).padStart(6)}${ratio}`);
  }
}

async function memoryAfterStartUp() {
  const server = await startServer({});
  const c = startClient(server, { name: 'bench-mem' });
  try {
    await c.cmd('wait', { view: 'EnterPlayerView', timeout: 120 }, 150000);
    await c.cmd('wait', { frames: 120, timeout: 60 }, 90000);
    const s = await c.cmd('stats');
    console.log('\n== resident memory after start-up against the reference server (headless, at EnterPlayerView, 2 s later)');
    console.log(`whovote: ${MB(s.rss)} MiB resident, ${MB(s.peakRss)} MiB peak`);
  } finally {
    await c.quit();
    await server.stop();
    fs.rmSync(c.home, { recursive: true, force: true });
    fs.rmSync(server.dataDir, { recursive: true, force: true });
  }
}

const SCREENS = ['SplashView', 'EnterPlayerView', 'JoinGameView:PIN', 'LobbyView', 'LevelSelectorView', 'ThemeSelectorView',
  'AnonymousGameMode', 'ExposedGameMode', 'BattleGameMode', 'CeremonyView', 'GameOverView'];

async function memoryPerScreen() {
  console.log('\n== resident memory with each screen shown (headless, --show VIEW, 2 s of frames; placeholder = screen not built yet)');
  for (const view of SCREENS) {
    const c = startClient(null, { name: 'bench-screen', extraArgs: ['--show', view] });
    try {
      await c.cmd('wait', { frames: 120, timeout: 60 }, 90000);
      const s = await c.cmd('stats');
      const stand = await c.isPlaceholder(view.split(':')[0]);
      console.log(`${view.padEnd(20)} ${MB(s.rss).padStart(7)} MiB   peak ${MB(s.peakRss).padStart(7)} MiB${stand ? '   (placeholder)' : ''}`);
    } finally {
      await c.quit();
      fs.rmSync(c.home, { recursive: true, force: true });
    }
  }
}

async function twelvePlayerGame() {
  console.log('\n== resident memory during a 12-player game (host + 11 bots on the reference server)');
  const c = startClient(null, { name: 'bench-probe' });
  try {
    await c.cmd('wait', { frames: 1, timeout: 60 }, 90000);
    const missing = [];
    for (const v of ['EnterPlayerView', 'LevelSelectorView', 'ThemeSelectorView', 'LobbyView', 'AnonymousGameMode']) {
      if (await c.isPlaceholder(v)) missing.push(v);
    }
    if (missing.length) {
      console.log(`not measured: a room cannot be made through the screens yet (${missing.join(', ')} are placeholders)`);
      return;
    }
    console.log('the screens exist: measured by bench/app/game12.js, next');
  } finally {
    await c.quit();
    fs.rmSync(c.home, { recursive: true, force: true });
  }
}

(async () => {
  console.log(`machine: ${os.cpus().length} × ${os.cpus()[0].model}, ${MB(os.totalmem())} MiB, load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  await coldStart();
  if (COLD_ONLY) return;
  await memoryAfterStartUp();
  await memoryPerScreen();
  await twelvePlayerGame();
})().catch((err) => { console.error(err); process.exit(1); });
