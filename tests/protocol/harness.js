'use strict';
// Child processes for the protocol tests: the bare socket.io server (server.js) and our client
// through sio-cat, both speaking JSON lines. Every process started here is killed when the test
// file ends, whatever happened.
const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');

const SIOCAT = process.env.SIOCAT;
// Generous: the machine may be a busy 2-core box running other tests in parallel.
const WAIT_MS = Number(process.env.PROTOCOL_WAIT_MS || 30000);

const children = new Set();
function killAll() {
  for (const c of children) {
    try { process.kill(c.pid, 'SIGCONT'); } catch { /* gone */ }
    try { c.kill('SIGKILL'); } catch { /* gone */ }
  }
  children.clear();
}
process.on('exit', killAll);
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => { killAll(); process.exit(1); });

// Lines of one child's stdout, read in order: next() finds the first line after the previous
// match that satisfies the predicate.
class LineStream {
  constructor(name, child) {
    this.name = name;
    this.child = child;
    this.lines = [];
    this.cursor = 0;
    this.waiters = [];
    this.stderr = '';
    readline.createInterface({ input: child.stdout }).on('line', (text) => {
      let obj;
      try { obj = JSON.parse(text); } catch { obj = { unparsed: text }; }
      this.lines.push(obj);
      this.waiters.slice().forEach((w) => w());
    });
    child.stderr.on('data', (d) => {
      this.stderr += d;
      if (this.stderr.length > 200000) this.stderr = this.stderr.slice(-100000);
    });
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => {
      children.delete(child);
      resolve({ code, signal });
      this.waiters.slice().forEach((w) => w());
    }));
  }

  next(pred, { timeout = WAIT_MS, what = 'a matching line' } = {}) {
    return new Promise((resolve, reject) => {
      const check = () => {
        for (let i = this.cursor; i < this.lines.length; i++) {
          if (pred(this.lines[i])) {
            this.cursor = i + 1;
            done();
            resolve(this.lines[i]);
            return true;
          }
        }
        return false;
      };
      const waiter = () => { check(); };
      const timer = setTimeout(() => {
        done();
        reject(new Error(`${this.name}: no ${what} within ${timeout} ms; lines after cursor:\n` +
          this.lines.slice(this.cursor).map((l) => JSON.stringify(l)).join('\n') +
          `\nstderr tail:\n${this.stderr.slice(-3000)}`));
      }, timeout);
      const done = () => {
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== waiter);
      };
      if (!check()) this.waiters.push(waiter);
    });
  }

  // Lines after the cursor that satisfy pred, without moving the cursor.
  pending(pred = () => true) { return this.lines.slice(this.cursor).filter(pred); }
  all(pred = () => true) { return this.lines.filter(pred); }
}

async function startServer(args = [], { port = 0 } = {}) {
  const child = spawn(process.execPath, [path.join(__dirname, 'server.js'), `--port=${port}`, ...args], {
    cwd: __dirname, stdio: ['ignore', 'pipe', 'pipe'],
  });
  children.add(child);
  const s = new LineStream('server', child);
  const listening = await s.next((l) => l.ev === 'listening', { what: 'listening line', timeout: Math.max(WAIT_MS, 60000) });
  s.port = listening.port;
  s.url = `http://127.0.0.1:${listening.port}`;
  s.pause = () => process.kill(child.pid, 'SIGSTOP');
  s.resume = () => process.kill(child.pid, 'SIGCONT');
  s.kill = async () => { child.kill('SIGKILL'); await s.exited; };
  return s;
}

function startClient(url, args = []) {
  if (!SIOCAT) throw new Error('SIOCAT is not set: the path of the sio-cat binary');
  const child = spawn(SIOCAT, [url, ...args], {
    stdio: ['pipe', 'pipe', 'pipe'],
    env: { ...process.env, ASAN_OPTIONS: process.env.ASAN_OPTIONS || 'detect_leaks=0' },
  });
  children.add(child);
  const c = new LineStream('sio-cat', child);
  c.send = (obj) => child.stdin.write((typeof obj === 'string' ? obj : JSON.stringify(obj)) + '\n');
  c.endInput = () => child.stdin.end();
  c.kill = () => child.kill('SIGKILL');
  child.stdin.on('error', () => {});
  return c;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const is = (type, extra = {}) => (l) => l.type === type && Object.entries(extra).every(([k, v]) => l[k] === v);

module.exports = { startServer, startClient, sleep, is, killAll, WAIT_MS };
