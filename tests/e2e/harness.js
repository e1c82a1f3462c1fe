'use strict';
// Starts the reference server and real client processes, and talks the automation protocol to
// them: one JSON request per line on stdin, one JSON answer per line on stdout, logs on stderr.
// See README.md in this folder.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const ROOT = path.resolve(__dirname, '..', '..');
const ARTIFACTS = process.env.WHOVOTE_E2E_ARTIFACTS || path.join(ROOT, 'build', 'e2e-artifacts');
// Lines of a client's or the server's log kept for the artifacts (a sanitizer build is chatty).
const LOG_LINES = 20000;

// Every process started here, so a test run that dies still leaves none behind.
const live = new Set();
process.on('exit', () => {
  for (const proc of live) {
    try { proc.kill('SIGKILL'); } catch { /* already gone */ }
  }
});
function track(proc) {
  live.add(proc);
  proc.once('exit', () => live.delete(proc));
  return proc;
}

function pushLines(buffer, chunk) {
  for (const l of chunk.toString().split('\n')) if (l) buffer.push(l);
  if (buffer.length > LOG_LINES) buffer.splice(0, buffer.length - LOG_LINES);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `whovote-${prefix}-`));
}

function waitForPort(port, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  return new Promise((resolve, reject) => {
    const attempt = () => {
      const sock = net.connect(port, '127.0.0.1');
      sock.once('connect', () => { sock.destroy(); resolve(); });
      sock.once('error', () => {
        sock.destroy();
        if (Date.now() > deadline) reject(new Error(`nothing listens on ${port} after ${timeoutMs} ms`));
        else setTimeout(attempt, 100);
      });
    };
    attempt();
  });
}

// Polls `check` (sync or async) until it answers something truthy; rejects with `what` after
// `timeoutMs`. For conditions outside the client (server log lines, files, process exit).
async function until(check, what, timeoutMs = 30000, everyMs = 100) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > deadline) throw new Error(`gave up after ${timeoutMs} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

// The reference server on a free port with its own data folder. `restart()` kills it hard (as a
// crash would) and starts it again on the same port and data.
async function startServer(options = {}) {
  const port = options.port || await freePort();
  const dataDir = options.dataDir || tempDir('server');
  const args = ['server', '--port', String(port), '--data-dir', dataDir,
    '--bots', String(options.bots ?? 0),
    '--min-players', String(options.minPlayers ?? 3),
    '--time-limit', String(options.timeLimit ?? 20000),
    '--questions', String(options.questions ?? 3)];
  // null leaves the server's own default (3000 ms: the first bot joins during the PIN reveal).
  if (options.botDelay !== null) args.push('--bot-delay', String(options.botDelay ?? 300));
  if (options.botGap !== undefined) args.push('--bot-gap', String(options.botGap));
  if (options.botVoteDelay !== undefined) args.push('--bot-vote-delay', String(options.botVoteDelay));
  if (options.grace !== undefined) args.push('--grace', String(options.grace));
  if (options.roomSize !== undefined) args.push('--room-size', String(options.roomSize));
  if (options.latestVersion) args.push('--latest-version', options.latestVersion);
  if (options.minVersion) args.push('--min-version', options.minVersion);
  for (const a of options.extraArgs || []) args.push(a);

  const server = {
    port, dataDir,
    url: `http://127.0.0.1:${port}`,
    apiUrl: `http://127.0.0.1:${port}/api/v1`,
    log: [],
    proc: null,
    async start() {
      this.proc = track(spawn(process.execPath, args, { cwd: ROOT, stdio: ['ignore', 'pipe', 'pipe'] }));
      const collect = (chunk) => pushLines(this.log, chunk);
      this.proc.stdout.on('data', collect);
      this.proc.stderr.on('data', collect);
      await waitForPort(port, 30000);
    },
    // Resolves with the first log line matching `re` (a RegExp) from line `from` on.
    logLine(re, timeoutMs = 30000, from = 0) {
      return until(() => this.log.slice(from).find((l) => re.test(l)), `server log line ${re}`, timeoutMs);
    },
    async kill() {
      if (!this.proc || this.proc.exitCode !== null || this.proc.signalCode !== null) return;
      const exited = new Promise((r) => this.proc.once('exit', r));
      this.proc.kill('SIGKILL');
      await exited;
    },
    async restart() { await this.kill(); await this.start(); },
    async stop() {
      if (!this.proc || this.proc.exitCode !== null || this.proc.signalCode !== null) return;
      const exited = new Promise((r) => this.proc.once('exit', r));
      this.proc.kill('SIGTERM');
      const timer = setTimeout(() => this.proc.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
  await server.start();
  return server;
}

// An answer with ok:false, as an Error that keeps the answer (and the state a failed wait sends).
class AutomationError extends Error {
  constructor(client, cmd, args, answer) {
    let message = `${client}: ${cmd} ${JSON.stringify(args)} failed: ${answer.error}`;
    if (answer.state) message += `\n  state: ${JSON.stringify(answer.state)}`;
    super(message);
    this.answer = answer;
  }
}

class Client {
  constructor(name, proc, home) {
    this.name = name;
    this.proc = proc;
    this.home = home;
    this.stderr = [];
    this.unparsed = []; // stdout lines that were not JSON (there must be none)
    this.nextId = 1;
    this.pending = new Map();
    this.exited = new Promise((resolve) => proc.once('exit', (code, signal) => resolve({ code, signal })));
    proc.stderr.on('data', (c) => pushLines(this.stderr, c));
    // A client that went away must not crash the test run with EPIPE; its pending requests fail.
    proc.stdin.on('error', () => {});
    readline.createInterface({ input: proc.stdout }).on('line', (line) => {
      let msg;
      try { msg = JSON.parse(line); } catch {
        this.unparsed.push(line);
        this.stderr.push(`[harness] not JSON on stdout: ${line}`);
        return;
      }
      const waiter = this.pending.get(msg.id);
      if (waiter) { this.pending.delete(msg.id); waiter.resolve(msg); } else if (this.onStray) this.onStray(msg);
    });
    this.exited.then(({ code, signal }) => {
      for (const [, w] of this.pending) w.reject(new Error(`${name} exited (${code ?? signal}) before answering`));
      this.pending.clear();
    });
  }

  get running() { return this.proc.exitCode === null && this.proc.signalCode === null; }

  // Sends one request and resolves with the whole answer ({id, ok, result|error}).
  raw(request, timeoutMs = 60000) {
    const id = request.id ?? this.nextId++;
    const msg = { ...request, id };
    return this.send(JSON.stringify(msg), id, timeoutMs);
  }

  // Sends a line as it is and resolves with the answer that carries `id` (null for a line
  // whose id cannot be read: only one such line may be outstanding at a time).
  send(line, id, timeoutMs = 60000) {
    return new Promise((resolve, reject) => {
      if (!this.running) { reject(new Error(`${this.name} is not running`)); return; }
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${this.name}: no answer to ${line.slice(0, 200)} within ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, {
        resolve: (a) => { clearTimeout(timer); resolve(a); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.proc.stdin.write(line + '\n');
    });
  }

  writeLine(text) { this.proc.stdin.write(text + '\n'); }

  // Sends a command and resolves with its result; rejects with the client's reason when ok is false.
  async cmd(cmd, args = {}, timeoutMs) {
    const answer = await this.raw({ cmd, ...args }, timeoutMs);
    if (!answer.ok) throw new AutomationError(this.name, cmd, args, answer);
    return answer.result;
  }

  // Sends a command that must fail; resolves with the error sentence.
  async refused(cmd, args = {}, timeoutMs) {
    const answer = await this.raw({ cmd, ...args }, timeoutMs);
    if (answer.ok) throw new Error(`${this.name}: ${cmd} ${JSON.stringify(args)} was expected to fail, got ${JSON.stringify(answer.result)}`);
    return answer.error;
  }

  state() { return this.cmd('state'); }
  find(p) { return this.cmd('find', { path: p }); }
  click(p) { return this.cmd('click', { path: p }); }
  tap(x, y) { return this.cmd('tap', { x, y }); }
  type(p, text) { return this.cmd('type', { path: p, text }); }
  key(name) { return this.cmd('key', { name }); }
  // `what` is {view}, {path}, {text}, {popup} or {frames}; timeout in seconds, answered by the
  // client before the harness gives up on it.
  waitFor(what, timeout = 60) { return this.cmd('wait', { ...what, timeout }, (timeout + 30) * 1000); }
  screenshot(file) { return this.cmd('screenshot', { file }); }

  // Resolves once the client answers requests (its frame loop runs).
  async ready(timeoutSeconds = 120) {
    await this.cmd('wait', { frames: 1, timeout: timeoutSeconds }, (timeoutSeconds + 30) * 1000);
    return this;
  }

  // Whether `view` is still the stand-in for a screen not built yet (its card names the class).
  async isPlaceholder(view) {
    const a = await this.raw({ cmd: 'find', path: `${view}/txtClassName` });
    return a.ok && a.result.text === view;
  }

  async quit() {
    if (!this.running) return this.exited;
    try { await this.raw({ cmd: 'quit' }, 10000); } catch { /* it may exit before answering */ }
    const timer = setTimeout(() => this.proc.kill('SIGKILL'), 20000);
    const result = await this.exited;
    clearTimeout(timer);
    return result;
  }

  kill(signal = 'SIGKILL') {
    if (this.running) this.proc.kill(signal);
    return this.exited;
  }
}

function clientBinary() {
  const bin = process.env.WHOVOTE_BIN || path.join(ROOT, 'build', 'test', 'whovote');
  if (!fs.existsSync(bin)) throw new Error(`whovote binary not found at ${bin} (set WHOVOTE_BIN)`);
  return bin;
}

// A window of the phone's own size: the screen drawn pixel for pixel, 416x900 at
// QT_SCALE_FACTOR=3.0867 for the default 1284x2778 screen. Left alone, the client opens the
// largest phone-shaped window that fits the desktop's free space below a title bar, which on
// an X screen just taller than the phone is a little smaller than it. Written as the place a
// player left the window at, in the profile's folder under XDG_CONFIG_HOME; the X screen must
// hold it with the client's assumed frame (8 px a side, 40 above: `xvfb-run -s "-screen 0
// 1400x3000x24"` at that scale).
function placePhoneWindow(configHome, profile, screen) {
  const [w, h] = (screen || '1284x2778').split('x').map(Number);
  const scale = Number(process.env.QT_SCALE_FACTOR || 1);
  const dir = path.join(configHome, 'whovote', profile);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'window.ini'),
    `[window]\nx=8\ny=40\nwidth=${Math.round(w / scale)}\nheight=${Math.round(h / scale)}\n`);
}

// What `stats` says of the window a figure was measured in, next to the phone's own size.
function windowNote(stats, screen) {
  const w = stats && stats.window;
  if (!w) return 'no window painted';
  const phone = screen || '1284x2778';
  const drawn = `${w.width}x${w.height}`;
  return drawn === phone ? `window ${drawn} device pixels (the phone's size)`
    : `window ${drawn} device pixels: NOT the phone's ${phone} (figures drawn scaled)`;
}

// A real client process with its own profile and its own config/data/cache folders. Without a
// server it points at a port where nothing listens.
function startClient(server, options = {}) {
  const name = options.name || `client${Math.random().toString(36).slice(2, 7)}`;
  const home = options.home || tempDir(name);
  // `window: true` shows a real window of the phone's size (the benchmarks run it under
  // xvfb-run; see placePhoneWindow).
  const args = [...(options.window ? [] : ['--headless']), '--automation', '--profile', options.profile || name,
    '--api-url', server ? server.apiUrl : 'http://127.0.0.1:9/api/v1',
    '--socket-url', server ? server.url : 'http://127.0.0.1:9'];
  if (options.lang !== null) args.push('--lang', options.lang || 'en');
  if (options.screen) args.push('--screen', options.screen);
  if (options.safeArea) args.push('--safe-area', options.safeArea);
  for (const a of options.extraArgs || []) args.push(a);
  const env = {
    ...process.env,
    QT_QPA_PLATFORM: options.window ? (process.env.QT_QPA_PLATFORM || 'xcb') : 'offscreen',
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: path.join(home, 'runtime'),
    HOME: home,
    ...(options.env || {}),
  };
  fs.mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
  // `windowFit: true` (or WHOVOTE_BENCH_WINDOW=fit for every windowed client of a bench) leaves
  // the window to the client's own placement.
  const fit = options.windowFit ?? process.env.WHOVOTE_BENCH_WINDOW === 'fit';
  if (options.window && !fit) placePhoneWindow(env.XDG_CONFIG_HOME, options.profile || name, options.screen);
  const proc = track(spawn(clientBinary(), args, { env, cwd: home, stdio: ['pipe', 'pipe', 'pipe'] }));
  const client = new Client(name, proc, home);
  // The server is local: whether this machine reaches the internet must not decide a test.
  // Sent at spawn, so it holds from the first frame; `reachable: null` leaves it to the system.
  if (options.reachable !== null) {
    client.writeLine(JSON.stringify({ id: 'harness-network', cmd: 'network', reachable: options.reachable ?? true }));
  }
  return client;
}

function artifactDir(t) {
  // Test names are sentences: cut them to a length every file system takes.
  const name = (t.fullName || t.name).replace(/[^A-Za-z0-9_-]+/g, '_').slice(0, 120);
  const dir = path.join(ARTIFACTS, name);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// Runs `body` with cleanup of every client and server it started; on failure keeps screenshots,
// states and logs under build/e2e-artifacts/<test name>/.
async function scenario(t, body) {
  const clients = [];
  const servers = [];
  const temps = [];
  const ctx = {
    async server(options) { const s = await startServer(options); servers.push(s); return s; },
    client(server, options) { const c = startClient(server, options); clients.push(c); return c; },
    // Several clients, each answering requests, in parallel.
    async clients(server, names, options = {}) {
      const list = names.map((name) => ctx.client(server, { ...options, name }));
      await Promise.all(list.map((c) => c.ready()));
      return list;
    },
    tmp(prefix = 'tmp') { const d = tempDir(prefix); temps.push(d); return d; },
    artifacts() { return artifactDir(t); },
  };
  try {
    await body(ctx);
  } catch (err) {
    const dir = artifactDir(t);
    for (const c of clients) {
      if (c.running) {
        try { await c.screenshot(path.join(dir, `${c.name}.png`)); } catch { /* best effort */ }
        try { fs.writeFileSync(path.join(dir, `${c.name}.state.json`), JSON.stringify(await c.state(), null, 2)); } catch { /* best effort */ }
      }
      fs.writeFileSync(path.join(dir, `${c.name}.log`), c.stderr.join('\n'));
    }
    servers.forEach((s, i) => fs.writeFileSync(path.join(dir, `server${i}.log`), s.log.join('\n')));
    err.message += `\n(artifacts in ${dir})`;
    throw err;
  } finally {
    await Promise.all(clients.map((c) => c.quit().catch(() => c.kill())));
    await Promise.all(servers.map((s) => s.stop().catch(() => s.kill())));
    for (const c of clients) fs.rmSync(c.home, { recursive: true, force: true });
    for (const s of servers) fs.rmSync(s.dataDir, { recursive: true, force: true });
    for (const d of temps) fs.rmSync(d, { recursive: true, force: true });
  }
}

// Width and height from a PNG's header, or null when the bytes are not a PNG.
function pngSize(file) {
  const b = fs.readFileSync(file);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (b.length < 24 || !b.subarray(0, 8).equals(signature) || b.toString('ascii', 12, 16) !== 'IHDR') return null;
  return { width: b.readUInt32BE(16), height: b.readUInt32BE(20) };
}

module.exports = { startServer, startClient, placePhoneWindow, windowNote, scenario, freePort, until, pngSize, AutomationError, ROOT };
