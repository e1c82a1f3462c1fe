'use strict';
// Renders the game's screens and states into PNGs through the automation interface: a real
// client plays whole games against the reference server with bots, at both phone sizes, in
// several languages and room sizes, and a few states that a game does not reach by itself
// (game over, the joiner's PIN screen, popups) come from the client's --show/--popup options.
//
//   node tools/screens/screens.js [--out DIR] [--langs en,de,fi] [--players 2,4,8,12]
//        [--sizes tall,short] [--scale 0.333] [--jobs 2] [--bin build/run/whovote]
//
// Screens that do not change with the room's size (entry, level, theme, popups) are kept only in
// the largest room's folder of each size and language.
//
// scripts/screens builds the client and runs this with the set the README shows.

const fs = require('node:fs');
const path = require('node:path');
const { startServer, startClient, until, ROOT } = require('../../tests/e2e/harness');
const { botAvatar } = require('../../server/src/avatar.js');

const SIZES = {
  tall: { screen: '1284x2778', safeArea: null },
  short: { screen: '1080x1920', safeArea: '0,96,0,64' },
};
// The host has a 20-character name of wide letters; the bots bring long, short and emoji names.
const HOST_NAME = 'Mwangi Wolfsmühlmann';
const BOT_NAMES = ['Zoë 🎉🔥', 'Joonas Virtanen', 'Fam 👨‍👩‍👧‍👦', 'Maximilian-Alexander', 'Sam', 'Ana Lúcia',
  'Kim', 'Björn Ødegård', 'Li', 'WILHELMINA MWANGI-WU', 'Mia 🐱'];

function parseArgs(argv) {
  const o = { out: path.join(ROOT, 'docs', 'screens'), langs: ['en', 'de', 'fi'], players: [2, 4, 8, 12],
    sizes: ['tall', 'short'], scale: 1 / 3, jobs: 2, bin: process.env.WHOVOTE_BIN };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const v = () => { if (i + 1 >= argv.length) throw new Error(`${a} needs a value`); return argv[++i]; };
    if (a === '--out') o.out = path.resolve(v());
    else if (a === '--langs') o.langs = v().split(',');
    else if (a === '--players') o.players = v().split(',').map(Number);
    else if (a === '--sizes') o.sizes = v().split(',');
    else if (a === '--scale') o.scale = Number(v());
    else if (a === '--jobs') o.jobs = Math.max(1, Number(v()));
    else if (a === '--bin') o.bin = path.resolve(v());
    else throw new Error(`unknown option ${a}`);
  }
  for (const s of o.sizes) if (!SIZES[s]) throw new Error(`unknown size ${s} (tall, short)`);
  for (const n of o.players) if (!(n >= 2 && n <= 12)) throw new Error(`players must be 2 to 12, got ${n}`);
  if (!(o.scale > 0 && o.scale <= 1)) throw new Error('--scale must be in (0, 1]');
  return o;
}

const settle = (c, frames = 60) => c.cmd('wait', { frames, timeout: 120 }, 180000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

class Shooter {
  constructor(client, dir, scale) {
    this.c = client;
    this.dir = dir;
    this.scale = scale;
    this.files = [];
    fs.mkdirSync(dir, { recursive: true });
  }
  async shot(name, frames = 45) {
    await settle(this.c, frames);
    if (this.skip && this.skip(name)) return;
    const file = path.join(this.dir, `${name}.png`);
    await this.c.cmd('screenshot', { file, scale: this.scale });
    this.files.push(file);
  }
}

async function clientFor(server, cfg, home, extraArgs = []) {
  const size = SIZES[cfg.size];
  const c = startClient(server, { name: `shots-${cfg.size}-${cfg.lang}-${cfg.players}`, home, lang: cfg.lang,
    screen: size.screen, safeArea: size.safeArea || undefined, extraArgs });
  await c.ready();
  c.screenW = Number(size.screen.split('x')[0]);
  return c;
}

// Clicks the first of `paths` that takes the click; answers whether one did.
async function clickFirst(c, paths) {
  for (const p of paths) {
    const a = await c.raw({ cmd: 'click', path: p });
    if (a.ok) return true;
  }
  return false;
}
const range = (n) => Array.from({ length: n }, (_, i) => i);

async function visible(c, p) {
  const a = await c.raw({ cmd: 'find', path: p });
  return a.ok && a.result.visible;
}

// One whole game as the host: entry, level, theme, PIN, a full lobby, one question of each
// type with its states, the podium.
async function playGame(cfg, dir, scale, tmp) {
  const server = await startServer({ bots: cfg.players - 1, botDelay: 5000, botGap: 120, botVoteDelay: 3000,
    questions: 3, timeLimit: 15000, minPlayers: 2, extraArgs: ['--bot-names', BOT_NAMES.join('|')] });
  const home = fs.mkdtempSync(path.join(tmp, 'home-'));
  let c;
  try {
    c = await clientFor(server, cfg, home);
    const s = new Shooter(c, dir, scale);
    // Before the lobby nothing depends on the room's size.
    if (!cfg.full) s.skip = (name) => name < '07';
    await c.waitFor({ view: 'EnterPlayerView' }, 120);
    await s.shot('01-entry', 120);

    const pic = path.join(home, 'me.png');
    fs.writeFileSync(pic, botAvatar(5, 512));
    await c.cmd('pick', { file: pic });
    await c.click('EnterPlayerView/rectUploadImage');
    await settle(c, 30);
    await s.shot('02-entry-picture-source', 30);
    await c.click('EnterPlayerView/btnUploadGallery');
    await s.shot('03-entry-cropper', 40);
    await c.click('EnterPlayerView/btnCropConfirm');
    await until(async () => !(await c.state()).loader, 'the picture upload to finish');
    await c.type('EnterPlayerView/inputPlayerName', HOST_NAME);
    await c.click('EnterPlayerView/rectContinueBtn');
    await s.shot('04-entry-create-join', 60);
    await c.click('EnterPlayerView/rectCreateButton');
    await c.waitFor({ view: 'LevelSelectorView' }, 30);
    await s.shot('05-level', 90);
    await c.click('LevelSelectorView/level_mild');
    await c.waitFor({ view: 'ThemeSelectorView' }, 30);
    await s.shot('06-theme', 150);
    await c.click('ThemeSelectorView/theme_friends');
    await until(async () => (await c.state()).overlays.includes('JoinGameView'), 'the PIN reveal', 30000);
    await s.shot('07-pin-reveal', 150);
    await c.waitFor({ view: 'LobbyView' }, 60);
    await until(async () => (await c.state()).players.length === cfg.players, `${cfg.players} players in the lobby`, 60000);
    await c.waitFor({ path: 'LobbyView/btnContinue' }, 30);
    await s.shot('08-lobby', 90);
    if (cfg.players > 6) {
      await c.cmd('drag', { path: 'LobbyView/PlayerPill2', to: [c.screenW / 2, 300], duration: 0.4 }).catch(() => {});
      await s.shot('09-lobby-scrolled', 60);
    }
    await c.click('LobbyView/btnContinue');

    const done = new Set();
    for (let q = 1; q <= 3; q++) {
      const st = await until(async () => {
        const x = await c.state();
        return ['AnonymousGameMode', 'ExposedGameMode', 'BattleGameMode'].includes(x.view) && !done.has(x.view) ? x : null;
      }, `question ${q}`, 60000);
      const view = st.view;
      done.add(view);
      if (view === 'AnonymousGameMode') await anonymous(c, s, cfg);
      else if (view === 'ExposedGameMode') await exposed(c, s);
      else await battle(c, s);
      await c.waitFor({ path: `${view}/rectContinueButton` }, 60);
      await settle(c, 40);
      await c.click(`${view}/rectContinueButton`);
      await until(async () => (await c.state()).view !== view || !(await visible(c, `${view}/rectContinueButton`)),
        'Continue taken', 20000);
    }
    const end = await until(async () => {
      const x = await c.state();
      return x.view === 'CeremonyView' || x.view === 'GameOverView' ? x : null;
    }, 'the end of the game', 60000);
    await s.shot('40-ceremony', 240);
    if (end.view === 'CeremonyView') {
      await c.click('CeremonyView/rectInstagram');
      await c.waitFor({ popup: 'CannotShareInstagram' }, 20).catch(() => {});
      await s.shot('41-ceremony-share-popup', 40);
    }
    return s.files;
  } finally {
    if (c) await c.quit().catch(() => c.kill());
    await server.stop().catch(() => server.kill());
  }
}

async function anonymous(c, s, cfg) {
  await s.shot('10-anonymous-question', 150);
  await sleep(1500);
  await s.shot('11-anonymous-question-votes', 10);
  await c.click('AnonymousGameMode/rectCloseButton');
  await c.waitFor({ popup: 'Do you want to exit' }, 20);
  await s.shot('12-anonymous-leave-popup', 30);
  await c.click('CommonView/btnInfoNegative');
  // The result waits for the host's vote, so the no-internet popup cannot be hidden by it yet.
  await c.cmd('network', { reachable: false });
  await c.waitFor({ popup: 'NoInternet' }, 20);
  await s.shot('13-anonymous-no-internet', 60);
  await c.cmd('network', { reachable: true });
  // The popup stays until the server's next event: this question's result at its time limit.
  await c.waitFor({ path: 'AnonymousGameMode/rectResultScroll' }, 60);
  await s.shot('14-anonymous-result', 150);
  await c.waitFor({ path: 'AnonymousGameMode/rectContinueButton' }, 60);
  await s.shot('15-anonymous-result-continue', 40);
  if (cfg.players > 6) {
    const list = await c.find('AnonymousGameMode/rectResultScroll');
    const [x, y, w, h] = list.rect;
    await c.cmd('drag', { from: [x + w / 2, y + h * 0.8], to: [x + w / 2, y + h * 0.1], duration: 0.3 });
    await s.shot('16-anonymous-result-scrolled', 90);
  }
}

async function exposed(c, s) {
  await s.shot('20-exposed-question', 150);
  await clickFirst(c, range(12).map((i) => `ExposedGameMode/ExposedVoter${(i + 1) % 12}`));
  await s.shot('21-exposed-voted', 40);
  await c.waitFor({ path: 'ExposedGameMode/rectContinueButton' }, 60);
  await s.shot('22-exposed-result', 60);
}

async function battle(c, s) {
  await s.shot('30-battle-draw', 90);
  await until(async () => visible(c, 'BattleGameMode/voters'), 'the voter panel', 30000);
  await s.shot('31-battle-vote', 60);
  // A thumb near the bottom edge of the left picture, over its name.
  const p = await c.find('BattleGameMode/profilePlayer1');
  const [x, y, w, h] = p.rect;
  await c.tap(x + w * 0.5, y + h * 0.92);
  await s.shot('32-battle-voted', 120);
  await c.waitFor({ path: 'BattleGameMode/rectContinueButton' }, 60);
  await s.shot('33-battle-result', 60);
}

// States no game reaches by itself, from the debug options.
async function extras(cfg, dir, scale, tmp) {
  const files = [];
  const server = await startServer({});
  const runs = [
    ['50-game-over', ['--show', 'GameOverView'], 120],
    ['51-join-pin', ['--show', 'JoinGameView'], 90],
    ['52-popup-two-buttons', ['--show', 'EnterPlayerView', '--popup', 'info-two'], 60],
    ['53-popup-error-card', ['--show', 'EnterPlayerView', '--popup', 'common-button'], 90],
    ['54-popup-no-internet', ['--show', 'AnonymousGameMode', '--popup', 'no-internet'], 60],
    ['55-loader', ['--show', 'EnterPlayerView', '--popup', 'loader'], 40],
  ];
  for (const [name, args, frames] of runs) {
    const home = fs.mkdtempSync(path.join(tmp, 'home-'));
    const c = await clientFor(server, cfg, home, args);
    try {
      await settle(c, 150 + frames);
      const file = path.join(dir, `${name}.png`);
      await c.cmd('screenshot', { file, scale });
      files.push(file);
    } finally {
      await c.quit().catch(() => c.kill());
    }
  }
  await server.stop().catch(() => server.kill());
  return files;
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  if (o.bin) process.env.WHOVOTE_BIN = o.bin;
  const tmp = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'whovote-screens-'));
  const configs = [];
  for (const size of o.sizes) for (const lang of o.langs) for (const players of o.players) configs.push({ size, lang, players });
  let failed = 0;
  const queue = configs.slice();
  const worker = async () => {
    for (let cfg = queue.shift(); cfg; cfg = queue.shift()) {
      const name = `${SIZES[cfg.size].screen}/${cfg.lang}-${cfg.players}p`;
      const dir = path.join(o.out, name);
      fs.rmSync(dir, { recursive: true, force: true });
      const started = Date.now();
      try {
        cfg.full = cfg.players === Math.max(...o.players);
        const files = await playGame(cfg, dir, o.scale, tmp);
        if (cfg.full) files.push(...await extras(cfg, dir, o.scale, tmp));
        console.log(`${name}: ${files.length} screens in ${Math.round((Date.now() - started) / 1000)} s`);
      } catch (err) {
        failed++;
        console.error(`${name}: FAILED: ${err.message}`);
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(o.jobs, configs.length) }, worker));
  fs.rmSync(tmp, { recursive: true, force: true });
  if (failed) {
    console.error(`${failed} of ${configs.length} sets failed`);
    process.exit(1);
  }
}

// Stopped by hand: exiting runs the harness's clean-up, which ends every server and client.
process.on('SIGINT', () => process.exit(130));
process.on('SIGTERM', () => process.exit(143));
main().catch((err) => { console.error(err); process.exit(1); });
