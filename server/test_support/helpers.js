'use strict';
// Test support: a real server process per test on a free port with its own data folder, and
// players built on the official socket.io-client that record every event they receive, so a
// test awaits events instead of sleeping.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { io } = require('socket.io-client');

const SERVER_DIR = path.join(__dirname, '..');
const WAIT_MS = 20000; // generous: a slow 2-core machine running tests side by side

const madeDirs = [];
function tempDir(prefix = 'whovote-server-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  madeDirs.push(dir);
  return dir;
}
// Each test file runs in its own process: its folders go when it ends.
process.on('exit', () => {
  for (const d of madeDirs) {
    try { fs.rmSync(d, { recursive: true, force: true }); } catch { /* best effort */ }
  }
});

// Settings that keep a test quick; each test overrides what it checks.
const FAST = ['--bot-delay', '50', '--bot-gap', '50', '--bot-vote-delay', '200', '--grace', '60000'];

class ServerProcess {
  constructor(args, dataDir) {
    this.args = args;
    this.dataDir = dataDir || tempDir();
    this.log = [];
    this.port = 0;
    this.proc = null;
  }

  get url() { return `http://127.0.0.1:${this.port}`; }

  start() {
    const args = [SERVER_DIR, '--host', '127.0.0.1', '--port', String(this.port), '--data-dir', this.dataDir, ...FAST, ...this.args];
    this.proc = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    return new Promise((resolve, reject) => {
      let buffered = '';
      const timer = setTimeout(() => reject(new Error(`server did not start:\n${this.log.join('\n')}`)), WAIT_MS);
      const onData = (chunk) => {
        buffered += chunk.toString();
        let nl;
        while ((nl = buffered.indexOf('\n')) >= 0) {
          const line = buffered.slice(0, nl);
          buffered = buffered.slice(nl + 1);
          this.log.push(line);
          const m = /listening on http:\/\/[^\s/]+:(\d+)/.exec(line);
          if (m) {
            this.port = Number(m[1]);
            clearTimeout(timer);
            resolve(this);
          }
        }
      };
      this.proc.stdout.on('data', onData);
      this.proc.stderr.on('data', onData);
      this.proc.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`server exited with ${code}:\n${this.log.join('\n')}`));
      });
    });
  }

  get alive() { return this.proc && this.proc.exitCode === null && this.proc.signalCode === null; }

  async kill(signal = 'SIGKILL') {
    if (!this.alive) return;
    const exited = new Promise((r) => this.proc.once('exit', r));
    this.proc.kill(signal);
    await exited;
  }

  // Starts again on the same port and data, as a restart after a crash would.
  async restart() {
    await this.kill('SIGKILL');
    await this.start();
  }

  logHas(re) { return this.log.some((l) => re.test(l)); }

  // The log comes through a pipe and may trail the socket's answers: waits for a line.
  async waitLog(re, timeout = WAIT_MS) {
    const until = Date.now() + timeout;
    while (!this.logHas(re)) {
      if (Date.now() > until) throw new Error(`no log line ${re} within ${timeout} ms`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }
}

async function startServer(args = [], options = {}) {
  const s = new ServerProcess(args, options.dataDir);
  await s.start();
  return s;
}

// One phone's connection. `next(name)` hands out received events in order of arrival, each
// once, waiting for it when it has not come yet.
class Player {
  constructor(server, id, options = {}) {
    this.id = id;
    this.events = [];
    this.waiters = [];
    this.connects = 0;
    // As the Whovote client does: it takes "hostChanged" (options.features: [] for an older one).
    const features = options.features || ['hostChanged'];
    const query = id === null ? {} : { user_id: id, ...(features.length ? { features: features.join(',') } : {}) };
    this.socket = io(server.url, {
      path: '/socket.io/', query, transports: ['websocket'], forceNew: true,
      // options.seat: the seat secret sent as handshake auth {"seat": …}, as the game client does.
      ...(options.seat !== undefined ? { auth: { seat: options.seat } } : {}),
      reconnection: Boolean(options.reconnect), reconnectionDelay: 100, reconnectionDelayMax: 200,
      timeout: WAIT_MS,
    });
    this.socket.onAny((event, arg) => this.push(event, arg));
    this.socket.on('connect', () => {
      this.connects += 1;
      this.push('connect', this.socket.id);
      // As the game client does: after a reconnection ask to be put back into the room.
      if (this.connects > 1 && options.reconnect) this.socket.emit('rejoinBattle');
    });
    this.socket.on('disconnect', (reason) => this.push('disconnect', reason));
    this.socket.on('connect_error', (err) => this.push('connect_error', err));
    // The raw packet too, to see the code inside a type-4 error packet.
    this.socket.io.on('packet', (p) => { if (p.type === 4) this.push('errorPacket', p.data); });
  }

  push(event, arg) {
    this.events.push({ event, arg });
    for (const w of this.waiters.slice()) w();
  }

  // The first not yet taken event called `event` (and matching `where`), waiting for it.
  next(event, options) {
    return this.nextOf([event], options).then((e) => e.arg);
  }

  // Like next() for the first of several event names; resolves to {event, arg}.
  nextOf(names, { where = () => true, timeout = WAIT_MS } = {}) {
    return new Promise((resolve, reject) => {
      const look = () => {
        const i = this.events.findIndex((e) => names.includes(e.event) && where(e.arg));
        if (i < 0) return false;
        const [e] = this.events.splice(i, 1);
        this.waiters = this.waiters.filter((w) => w !== look);
        clearTimeout(timer);
        resolve(e);
        return true;
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== look);
        const seen = this.events.map((e) => e.event).join(', ');
        reject(new Error(`${this.id}: no "${names.join('" or "')}" within ${timeout} ms (unread: ${seen || 'none'})`));
      }, timeout);
      if (!look()) this.waiters.push(look);
    });
  }

  // Events of that name received and not yet taken; takes them.
  takeAll(event) {
    const out = this.events.filter((e) => e.event === event).map((e) => e.arg);
    this.events = this.events.filter((e) => e.event !== event);
    return out;
  }

  unread(event) {
    return this.events.filter((e) => e.event === event).map((e) => e.arg);
  }

  emit(event, payload) {
    if (payload === undefined) this.socket.emit(event);
    else this.socket.emit(event, payload);
  }

  async connected() {
    await this.next('connect');
    return this.next('connectData');
  }

  // The server handles one socket's events in order, so once the answer to this rejoin is
  // here, everything sent before it has been handled (and its answers have arrived).
  async sync() {
    this.emit('rejoinBattle');
    const e = await this.nextOf(['rejoinLobby', 'reconnectionData']);
    return e.arg;
  }

  close() {
    this.socket.disconnect();
    this.socket.io.engine && this.socket.io.engine.close();
  }
}

const profileOf = (id) => `http://127.0.0.1:9/avatars/${id}.png`;

async function connectPlayer(server, id, options) {
  const p = new Player(server, id, options);
  await p.connected();
  return p;
}

async function createRoom(host, { level = 'mild', theme = 'friends', name = 'Host' } = {}) {
  host.emit('createBattle', { name, profile: profileOf(host.id), lang: 'en', level, theme });
  return host.next('createBattle');
}

async function joinRoom(player, pin, name = player.id) {
  player.emit('joinBattle', { name, profile: profileOf(player.id), room_code: pin, lang: 'de' });
  return player.next('joinBattle');
}

// Closes every player and server a test made, whatever happened.
function cleanup(t) {
  const things = [];
  t.after(async () => {
    for (const x of things.reverse()) {
      try {
        if (x instanceof Player) x.close();
        else await x.kill('SIGKILL');
      } catch { /* already gone */ }
    }
  });
  return (x) => { things.push(x); return x; };
}

module.exports = { startServer, Player, connectPlayer, createRoom, joinRoom, cleanup, tempDir, profileOf, WAIT_MS };
