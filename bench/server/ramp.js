'use strict';
// The server at scale, in one run: rooms of 8 from 25 to 1,000, each step measured against a
// bare socket.io echo server carrying the same load at the same time.
//   node ramp.js [--steps 25,50,...] [--warm S] [--window S] [--procs N] [--fsync]
//                [--server-cpus LIST] [--echo-cpus LIST] [--load-cpus LIST]
//                [--nodes N [--redis URL] [--node-cpus LIST/LIST]]
// Prints one row per step: vote-echo p50/p99 of the game server and of the echo server, the
// CPU each spent per vote (per message for the echo), and both resident sizes.

const { spawn, fork } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : def;
};
const flag = (name) => args.includes(`--${name}`);
const STEPS = opt('steps', '25,50,100,200,400,700,1000').split(',').map(Number);
const WARM = Number(opt('warm', '4')) * 1000;
const WINDOW = Number(opt('window', '10')) * 1000;
const PROCS = Number(opt('procs', '2'));
const SERVER_CPUS = opt('server-cpus', '');
const ECHO_CPUS = opt('echo-cpus', SERVER_CPUS);
// Cores of each node, "0,1/2,3": nodes of their own, as on separate machines.
const NODE_CPUS = opt('node-cpus', '').split('/').filter(Boolean);
const LOAD_CPUS = opt('load-cpus', '');
const NODES = Number(opt('nodes', '1'));
let REDIS = opt('redis', '');
// Another checkout's server (WHOVOTE_BENCH_SERVER) can run the same ramp, for a before and after.
const SERVER = process.env.WHOVOTE_BENCH_SERVER || path.join(__dirname, '..', '..', 'server');
const TICK = 100; // clock ticks per second in /proc/<pid>/stat

const pinned = (cpus, cmd, argv) => (cpus ? ['taskset', ['-c', cpus, cmd, ...argv]] : [cmd, argv]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const children = [];

function startProcess(cmd, argv, re, cpus = SERVER_CPUS) {
  const [c, a] = pinned(cpus, cmd, argv);
  const p = spawn(c, a, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(p);
  return new Promise((resolve, reject) => {
    let buf = '';
    const t = setTimeout(() => reject(new Error(`${argv.join(' ')} did not start:\n${buf.slice(-2000)}`)), 20000);
    const look = (d) => {
      buf += d;
      const m = re.exec(buf);
      if (m) {
        clearTimeout(t);
        p.stdout.removeAllListeners('data');
        // The game log goes nowhere (or to WHOVOTE_BENCH_LOG); reading it keeps the pipe from filling.
        if (process.env.WHOVOTE_BENCH_LOG && cmd === process.execPath) p.stdout.pipe(fs.createWriteStream(process.env.WHOVOTE_BENCH_LOG, { flags: 'a' }));
        else p.stdout.resume();
        resolve({ proc: p, port: Number(m[1]) });
      }
    };
    p.stdout.on('data', look);
    p.stderr.on('data', (d) => { if (buf.length < 1e6) buf += d; });
    p.once('exit', (code) => reject(new Error(`exited ${code}:\n${buf.slice(-2000)}`)));
  });
}

function cpuSeconds(pid) {
  const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = f.slice(f.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / TICK;
}
function rssMb(pid) {
  const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) / 1024 : 0;
}
function pct(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

function ask(child, msg) {
  return new Promise((resolve) => {
    child.once('message', resolve);
    child.send(msg);
  });
}

async function main() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'whovote-bench-'));
  let redis = null;
  if (NODES > 1 && !REDIS) {
    // Nodes share a Redis of their own on the server cores, append-only file on as in use.
    const port = await new Promise((resolve) => {
      const probe = require('node:net').createServer().listen(0, '127.0.0.1', () => {
        const { port: p } = probe.address();
        probe.close(() => resolve(p));
      });
    });
    redis = await startProcess('redis-server', ['--port', String(port), '--bind', '127.0.0.1', '--dir', data, '--save', '',
      '--appendonly', 'yes', '--appendfsync', 'everysec'], /Ready to accept connections()/);
    redis.port = port;
    REDIS = `redis://127.0.0.1:${port}`;
  }
  const nodes = [];
  for (let i = 0; i < NODES; i++) {
    const argv = [SERVER, '--port', '0', '--data-dir', path.join(data, `node${i}`), ...(flag('fsync') ? ['--fsync'] : []),
      ...(REDIS ? ['--redis', REDIS] : [])];
    const nodeArgs = process.env.WHOVOTE_BENCH_NODE_ARGS ? process.env.WHOVOTE_BENCH_NODE_ARGS.split(' ') : [];
    nodes.push(await startProcess(process.execPath, [...nodeArgs, ...argv], /listening on http:\/\/[^:]+:(\d+)/, NODE_CPUS[i] || SERVER_CPUS));
  }
  const echo = await startProcess(process.execPath, [path.join(__dirname, 'echo.js'), '0'], /listening on (\d+)/, ECHO_CPUS);
  const loaders = [];
  for (let i = 0; i < PROCS; i++) {
    const child = fork(path.join(__dirname, 'players.js'), [], LOAD_CPUS ? { execPath: 'taskset', execArgv: ['-c', LOAD_CPUS, process.execPath] } : {});
    children.push(child);
    await ask(child, { setup: { gameUrls: nodes.map((n) => `http://127.0.0.1:${n.port}`), echoUrl: `http://127.0.0.1:${echo.port}`, tag: `l${i}` } });
    loaders.push(child);
  }
  console.log(`nodes ${NODES}${REDIS ? ' on redis' : ''}${flag('fsync') ? ', --fsync' : ''}; server cpus ${NODE_CPUS.length ? NODE_CPUS.join(' / ') : SERVER_CPUS || 'any'}, echo cpus ${ECHO_CPUS || 'any'}, load cpus ${LOAD_CPUS || 'any'}; warm ${WARM / 1000} s, window ${WINDOW / 1000} s`);
  console.log(`rooms  players  votes/s   game p50   p99 ms |  echo p50   p99 ms | cpu/vote us game  echo | rss MB game  echo${redis ? ' | redis cpu/vote us' : ''}`);
  for (const rooms of STEPS) {
    const share = (i) => Math.floor(rooms / PROCS) + (i < rooms % PROCS ? 1 : 0);
    await Promise.all(loaders.map((c, i) => ask(c, { rooms: share(i) })));
    await sleep(WARM);
    const cpu0 = nodes.map((n) => cpuSeconds(n.proc.pid));
    const echo0 = cpuSeconds(echo.proc.pid);
    const redis0 = redis ? cpuSeconds(redis.proc.pid) : 0;
    await Promise.all(loaders.map((c) => ask(c, { measure: 'start' })));
    const t0 = Date.now();
    await sleep(WINDOW);
    const results = await Promise.all(loaders.map((c) => ask(c, { measure: 'stop' })));
    const secs = (Date.now() - t0) / 1000;
    const cpu = nodes.reduce((s, n, i) => s + cpuSeconds(n.proc.pid) - cpu0[i], 0);
    const echoCpu = cpuSeconds(echo.proc.pid) - echo0;
    const redisCpu = redis ? cpuSeconds(redis.proc.pid) - redis0 : 0;
    const game = results.flatMap((r) => r.game).sort((a, b) => a - b);
    const ech = results.flatMap((r) => r.echo).sort((a, b) => a - b);
    const failures = results.reduce((s, r) => s + r.failures, 0);
    const f = (x, w = 8, d = 2) => x.toFixed(d).padStart(w);
    console.log(`${String(rooms).padStart(5)} ${String(rooms * 8).padStart(8)} ${f(game.length / secs, 8, 0)} ${f(pct(game, 0.5), 10)} ${f(pct(game, 0.99))} | ${f(pct(ech, 0.5), 9)} ${f(pct(ech, 0.99))} |`
      + ` ${f((cpu / game.length) * 1e6, 11, 1)} ${f((echoCpu / ech.length) * 1e6, 5, 1)} | ${f(nodes.reduce((s, n) => s + rssMb(n.proc.pid), 0), 11, 0)} ${f(rssMb(echo.proc.pid), 5, 0)}`
      + (redis ? ` | ${f((redisCpu / game.length) * 1e6, 18, 1)}` : '')
      + (failures ? `  (${failures} connections failed)` : ''));
  }
  await Promise.all(loaders.map((c) => c.send({ quit: true })));
  // The nodes stop as on SIGTERM, so a profile asked for in WHOVOTE_BENCH_NODE_ARGS is written.
  await Promise.all(nodes.map((n) => new Promise((r) => { n.proc.once('exit', r); n.proc.kill('SIGTERM'); setTimeout(r, 8000); })));
  await sleep(500);
  fs.rmSync(data, { recursive: true, force: true });
}

function stopAll() {
  for (const c of children) { try { c.kill('SIGKILL'); } catch { /* gone */ } }
}
process.on('exit', stopAll);
process.on('SIGINT', () => process.exit(130));
process.on('SIGTERM', () => process.exit(143));
main().then(() => process.exit(0), (err) => { console.error(err.stack || err); process.exit(1); });
