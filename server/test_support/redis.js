'use strict';
// A real redis-server for a test: a free port, its own folder, the append-only file on and
// flushed on every write, so a kill -9 of Redis loses nothing it acknowledged.

const { spawn } = require('node:child_process');
const net = require('node:net');
const { tempDir, WAIT_MS } = require('./helpers');

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

class RedisProcess {
  constructor() {
    this.dir = tempDir('whovote-redis-');
    this.port = 0;
    this.proc = null;
    this.log = [];
  }

  get url() { return `redis://127.0.0.1:${this.port}`; }

  async start() {
    if (!this.port) this.port = await freePort();
    this.proc = spawn('redis-server', [
      '--port', String(this.port), '--bind', '127.0.0.1', '--dir', this.dir, '--save', '',
      '--appendonly', 'yes', '--appendfsync', 'always', '--daemonize', 'no', '--loglevel', 'warning',
    ], { stdio: ['ignore', 'pipe', 'pipe'] });
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`redis-server did not start:\n${this.log.join('')}`)), WAIT_MS);
      const tryPing = () => {
        const c = net.connect(this.port, '127.0.0.1');
        c.once('connect', () => c.write('PING\r\n'));
        c.once('data', (d) => {
          c.destroy();
          if (/PONG/.test(d.toString())) { clearTimeout(timer); resolve(); } else setTimeout(tryPing, 50);
        });
        c.once('error', () => { c.destroy(); setTimeout(tryPing, 50); });
      };
      this.proc.stdout.on('data', (d) => this.log.push(d.toString()));
      this.proc.stderr.on('data', (d) => this.log.push(d.toString()));
      this.proc.once('exit', (code) => { clearTimeout(timer); reject(new Error(`redis-server exited ${code}:\n${this.log.join('')}`)); });
      tryPing();
    });
    return this;
  }

  get alive() { return this.proc && this.proc.exitCode === null && this.proc.signalCode === null; }

  async kill(signal = 'SIGKILL') {
    if (!this.alive) return;
    const exited = new Promise((r) => this.proc.once('exit', r));
    this.proc.kill(signal);
    await exited;
  }
}

async function startRedis() {
  return new RedisProcess().start();
}

module.exports = { startRedis, freePort };
