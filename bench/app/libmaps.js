'use strict';
// Resident pages by mapping (libraries, the program, heap, anonymous, the X backing store) of
// the client next to a bare Qt window, with a window at phone size: run it under an X server
// with the phone's scale (xvfb-run, QT_SCALE_FACTOR=3.0867). The bare window is read after its
// first frame; each client at the entry screen against the reference server, 3 s after it
// showed. Tables from other runs (frames.js with WHOVOTE_BENCH_SMAPS=FILE writes the client's at
// the end of its 12-player game) are added as columns with LABEL=FILE.
//   node bench/app/libmaps.js BARE_BIN WHOVOTE_BIN... [LABEL=FILE.json...]
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const { spawn } = require('node:child_process');
const { startServer, startClient, until } = require('../../tests/e2e/harness');
const { residentByMapping, isFile } = require('./smaps');

const args = process.argv.slice(2);
const extra = args.filter((a) => a.includes('=') && a.endsWith('.json'));
const [bare, ...clients] = args.filter((a) => !extra.includes(a));
if (!bare || !clients.length) {
  console.error('usage: node libmaps.js BARE_BIN WHOVOTE_BIN... [LABEL=FILE.json...]');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function bareMaps() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-bare-'));
  const proc = spawn(path.resolve(bare), ['416x900'], {
    env: { ...process.env, BARE_QT_HOLD: '1', HOME: home, XDG_RUNTIME_DIR: home, XDG_CONFIG_HOME: path.join(home, 'config') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  try {
    await new Promise((resolve, reject) => {
      proc.stdout.on('data', (d) => { if (String(d).includes('firstFrame')) resolve(); });
      proc.on('exit', () => reject(new Error('bare window ended before its first frame')));
    });
    await sleep(1000);
    return residentByMapping(proc.pid);
  } finally {
    proc.kill();
    fs.rmSync(home, { recursive: true, force: true });
  }
}

async function clientMaps(server, bin) {
  process.env.WHOVOTE_BIN = path.resolve(bin);
  const c = startClient(server, { name: 'maps', window: true });
  try {
    await until(async () => (await c.state()).view === 'EnterPlayerView', 'entry screen', 60000, 200);
    await sleep(3000);
    return residentByMapping(c.proc.pid);
  } finally {
    await c.quit().catch(() => c.kill());
  }
}

const kib = (b) => (b === undefined ? '-' : String(Math.round(b / 1024)));

(async () => {
  const columns = [['bare', await bareMaps()]];
  const server = await startServer({});
  try {
    for (const [i, bin] of clients.entries()) columns.push([`entry${clients.length > 1 ? i + 1 : ''}`, await clientMaps(server, bin)]);
  } finally {
    await server.stop();
  }
  for (const e of extra) {
    const [label, file] = e.split('=');
    columns.push([label, new Map(Object.entries(JSON.parse(fs.readFileSync(file, 'utf8'))))]);
  }
  const names = new Set(columns.flatMap(([, m]) => [...m.keys()]));
  const over = (n) => Math.max(...columns.slice(1).map(([, m]) => m.get(n) || 0)) - (columns[0][1].get(n) || 0);
  const rows = [...names].sort((a, b) => over(b) - over(a));
  console.log(`Rss KiB by mapping (${clients.map((c) => path.resolve(c)).join(', ')})`);
  console.log(['mapping'.padEnd(34), ...columns.map(([l]) => l.padStart(8))].join(' '));
  for (const n of rows) {
    if (columns.every(([, m]) => (m.get(n) || 0) < 64 * 1024)) continue; // under 64 KiB everywhere
    console.log([n.slice(0, 34).padEnd(34), ...columns.map(([, m]) => kib(m.get(n)).padStart(8))].join(' '));
  }
  const sum = (m, keep) => [...m].filter(([n]) => keep(n)).reduce((s, [, b]) => s + b, 0);
  console.log(['files, all'.padEnd(34), ...columns.map(([, m]) => kib(sum(m, isFile)).padStart(8))].join(' '));
  console.log(['all'.padEnd(34), ...columns.map(([, m]) => kib(sum(m, () => true)).padStart(8))].join(' '));
})();
