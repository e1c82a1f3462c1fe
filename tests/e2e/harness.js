'use strict';
// Starts the reference server and real client processes, and talks the automation protocol to
// them: one JSON request per line on stdin, one JSON answer per line on stdout, logs on stderr.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const ROOT = path.resolve(__dirname, '..', '..');
const ARTIFACTS = path.join(ROOT, 'build', 'e2e-artifacts');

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

// The reference server on a free port with its own data folder. `restart()` kills it hard (as a
// crash would) and starts it again on the same port and data.
async function startServer(options = {}) {
  const port = options.port || await freePort();
  const dataDir = options.dataDir || tempDir('server');
  const args = ['server', '--port', String(port), '--data-dir', dataDir,
    '--bots', String(options.bots ?? 0),
    '--min-players', String(options.minPlayers ?? 3),
    '--time-limit', String(options.timeLimit ?? 20000),
    '--questions', String(options.questions ?? 3),
    '--bot-delay', String(options.botDelay ?? 300)];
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
      this.proc = spawn(process.execPath, args, { cwd: ROOT, stdio: ['ignore', 'pipe', 'pipe'] });
      const collect = (chunk) => { for (const l of chunk.toString().split('\n')) if (l) this.log.push(l); };
      this.proc.stdout.on('data', collect);
      this.proc.stderr.on('data', collect);
      await waitForPort(port, 20000);
    },
    async kill() {
      if (!this.proc || this.proc.exitCode !== null) return;
      const exited = new Promise((r) => this.proc.once('exit', r));
      this.proc.kill('SIGKILL');
      await exited;
    },
    async restart() { await this.kill(); await this.start(); },
    async stop() {
      if (!this.proc || this.proc.exitCode !== null) return;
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

class Client {
  constructor(name, proc, home) {
    this.name = name;
    this.proc = proc;
    this.home = home;
    this.stderr = [];
    this.nextId = 1;
    this.pending = new Map();
    this.exited = new Promise((resolve) => proc.once('exit', (code, signal) => resolve({ code, signal })));
    proc.stderr.on('data', (c) => { for (const l of c.toString().split('\n')) if (l) this.stderr.push(l); });
    readline.createInterface({ input: proc.stdout }).on('line', (line) => {
      let msg;
      try { msg = JSON.parse(line); } catch { this.stderr.push(`[harness] not JSON on stdout: ${line}`); return; }
      const waiter = this.pending.get(msg.id);
      if (waiter) { this.pending.delete(msg.id); waiter.resolve(msg); }
    });
    this.exited.then(({ code, signal }) => {
      for (const [, w] of this.pending) w.reject(new Error(`${name} exited (${code ?? signal}) before answering`));
      this.pending.clear();
    });
  }

  // Sends one request and resolves with the whole answer ({id, ok, result|error}).
  raw(request, timeoutMs = 30000) {
    const id = request.id ?? this.nextId++;
    const msg = { ...request, id };
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${this.name}: no answer to ${JSON.stringify(msg)} within ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, {
        resolve: (a) => { clearTimeout(timer); resolve(a); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.proc.stdin.write(JSON.stringify(msg) + '\n');
    });
  }

  writeLine(text) { this.proc.stdin.write(text + '\n'); }

  // Sends a command and resolves with its result; rejects with the client's reason when ok is false.
  async cmd(cmd, args = {}, timeoutMs) {
    const answer = await this.raw({ cmd, ...args }, timeoutMs);
    if (!answer.ok) throw new Error(`${this.name}: ${cmd} ${JSON.stringify(args)} failed: ${answer.error}`);
    return answer.result;
  }

  state() { return this.cmd('state'); }
  click(p) { return this.cmd('click', { path: p }); }
  type(p, text) { return this.cmd('type', { path: p, text }); }
  // `what` is {view}, {path}, {text} or {popup}; timeout in seconds, answered before the harness gives up.
  waitFor(what, timeout = 30) { return this.cmd('wait', { ...what, timeout }, (timeout + 15) * 1000); }
  screenshot(file) { return this.cmd('screenshot', { file }); }

  async quit() {
    if (this.proc.exitCode !== null) return this.exited;
    try { await this.raw({ cmd: 'quit' }, 5000); } catch { /* it may exit before answering */ }
    const timer = setTimeout(() => this.proc.kill('SIGKILL'), 10000);
    const result = await this.exited;
    clearTimeout(timer);
    return result;
  }
}

function clientBinary() {
  const bin = process.env.WHOVOTE_BIN || path.join(ROOT, 'build', 'test', 'whovote');
  if (!fs.existsSync(bin)) throw new Error(`whovote binary not found at ${bin} (set WHOVOTE_BIN)`);
  return bin;
}

// A real client process with its own profile and its own config/data/cache folders.
function startClient(server, options = {}) {
  const name = options.name || `client${Math.random().toString(36).slice(2, 7)}`;
  const home = options.home || tempDir(name);
  const args = ['--headless', '--automation', '--profile', name,
    '--api-url', server ? server.apiUrl : 'http://127.0.0.1:9/api/v1',
    '--socket-url', server ? server.url : 'http://127.0.0.1:9',
    '--lang', options.lang || 'en'];
  if (options.screen) args.push('--screen', options.screen);
  if (options.safeArea) args.push('--safe-area', options.safeArea);
  for (const a of options.extraArgs || []) args.push(a);
  const env = {
    ...process.env,
    QT_QPA_PLATFORM: 'offscreen',
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    HOME: home,
    ...(options.env || {}),
  };
  const proc = spawn(clientBinary(), args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  return new Client(name, proc, home);
}

// Runs `body` with cleanup of every client and server it started; on failure keeps screenshots
// and logs under build/e2e-artifacts/<test name>/.
async function scenario(t, body) {
  const clients = [];
  const servers = [];
  const ctx = {
    async server(options) { const s = await startServer(options); servers.push(s); return s; },
    client(server, options) { const c = startClient(server, options); clients.push(c); return c; },
  };
  try {
    await body(ctx);
  } catch (err) {
    const dir = path.join(ARTIFACTS, t.name.replace(/[^A-Za-z0-9_-]+/g, '_'));
    fs.mkdirSync(dir, { recursive: true });
    for (const c of clients) {
      fs.writeFileSync(path.join(dir, `${c.name}.log`), c.stderr.join('\n'));
      if (c.proc.exitCode === null) {
        try { await c.screenshot(path.join(dir, `${c.name}.png`)); } catch { /* best effort */ }
        try { fs.writeFileSync(path.join(dir, `${c.name}.state.json`), JSON.stringify(await c.state(), null, 2)); } catch { /* best effort */ }
      }
    }
    servers.forEach((s, i) => fs.writeFileSync(path.join(dir, `server${i}.log`), s.log.join('\n')));
    err.message += `\n(artifacts in ${dir})`;
    throw err;
  } finally {
    await Promise.all(clients.map((c) => c.quit().catch(() => {})));
    await Promise.all(servers.map((s) => s.stop().catch(() => {})));
  }
}

module.exports = { startServer, startClient, scenario, freePort, ROOT };
