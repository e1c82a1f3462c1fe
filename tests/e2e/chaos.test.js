'use strict';
// Chaos: three real players and three bots play a whole game while the players' links drop at
// random moments (one of them just as the host presses the last Continue) and the server is
// killed and restarted. In the end every player is on the same final screen with the same
// awards, nobody is lost, and no vote the server acknowledged is lost or counted twice.
//
// Seeded: WHOVOTE_CHAOS_SEEDS=1,2,3 runs those seeds one after the other (default: one seed, to
// keep the suite's run time modest). Each run prints its figures as a "chaos seed" line.

const test = require('node:test');
const assert = require('node:assert/strict');
const net = require('node:net');
const { scenario, until } = require('./harness');
const { tr } = require('./support');
const { QUESTION_SCREENS, settle, hostRoom, typePin } = require('./flows');
const { seededRandom } = require('../../server/test_support/seeded');

const SEEDS = (process.env.WHOVOTE_CHAOS_SEEDS || '1').split(',').map((s) => Number(s.trim())).filter(Number.isFinite);
const QUESTIONS = 3;
const END_SCREENS = new Set(['CeremonyView', 'GameOverView']);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


// One player's network: a TCP relay to the server that can be cut. While it is down every
// connection is closed at once, as a phone that lost its signal would see it.
class Link {
  constructor(port) {
    this.port = port;
    this.pairs = new Set();
    this.downUntil = 0;
    this.drops = 0;
  }

  async start() {
    this.server = net.createServer((sock) => this.accept(sock));
    await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    this.url = `http://127.0.0.1:${this.server.address().port}`;
    return this;
  }

  accept(sock) {
    if (Date.now() < this.downUntil) return sock.destroy();
    const up = net.connect(this.port, '127.0.0.1');
    const pair = [sock, up];
    this.pairs.add(pair);
    const end = () => {
      this.pairs.delete(pair);
      sock.destroy();
      up.destroy();
    };
    for (const s of pair) {
      s.on('error', end);
      s.on('close', end);
    }
    sock.pipe(up);
    up.pipe(sock);
  }

  cut(ms) {
    this.drops += 1;
    this.downUntil = Date.now() + ms;
    for (const [a, b] of [...this.pairs]) {
      a.destroy();
      b.destroy();
    }
    this.pairs.clear();
  }

  close() {
    for (const [a, b] of this.pairs) {
      a.destroy();
      b.destroy();
    }
    return new Promise((resolve) => (this.server ? this.server.close(() => resolve()) : resolve()));
  }
}

// The votes the server acknowledged ("votesCasted") against the tallies it sent ("result"), per
// room and question, read from its log (which runs on across restarts).
function auditVotes(log, seats) {
  const current = new Map(); // room -> queNo
  const acked = new Map(); // "room/queNo" -> [userId]
  const figures = { questions: 0, acknowledged: 0, byPlayers: 0, lost: 0, doubled: 0 };
  for (const line of log) {
    const m = /room=([A-Z0-9]{6}) -> (question|votesCasted|result) \(to \d+[^)]*\) (.*)$/.exec(line);
    if (!m) continue;
    const [, room, event, body] = m;
    if (event === 'question') {
      const q = /"queNo":(\d+)/.exec(body);
      if (q) current.set(room, Number(q[1]));
      continue;
    }
    const key = `${room}/${current.get(room)}`;
    if (event === 'votesCasted') {
      const u = /"userId":"([^"]+)"/.exec(body);
      if (u) acked.set(key, [...(acked.get(key) || []), u[1]]);
      if (u && !u[1].startsWith('bot_')) figures.byPlayers += 1;
      continue;
    }
    const total = /"totalVotes":(\d+)/.exec(body);
    if (!total) continue;
    const voters = acked.get(key) || [];
    const distinct = new Set(voters).size;
    figures.questions += 1;
    figures.acknowledged += voters.length;
    figures.doubled += voters.length - distinct + Math.max(0, Number(total[1]) - seats);
    // A vote journaled just before a kill may count without its announcement: more is fine.
    figures.lost += Math.max(0, distinct - Number(total[1]));
  }
  return figures;
}

// The players vote as a person would: a tap on a visible vote target of the question screen
// (a player tile, or one of the two candidates of a battle), once per question, while the game
// runs. A tap made while the link is down is simply never acknowledged.
async function voteOnce(client, view, pick) {
  const targets = [];
  const walk = (node, path) => {
    const here = path ? `${path}/${node.name}` : node.name;
    if (/^(btnVote\d*|profilePlayer[12])$/.test(node.name)) targets.push(here);
    for (const c of node.children || []) walk(c, here);
  };
  walk(await client.cmd('tree', { path: view }), '');
  for (const target of targets.sort(() => pick() - 0.5)) {
    const info = await client.find(target).catch(() => null);
    if (!info || !info.visible) continue;
    const done = await client.click(target).then(() => true, () => false);
    if (done) return true;
  }
  return false;
}

// Every text on the final screen, in order: the same podium shows the same texts.
async function screenTexts(client, view) {
  const texts = [];
  const walk = (node) => {
    if (node.text) texts.push(node.text);
    for (const c of node.children || []) walk(c);
  };
  walk(await client.cmd('tree', { path: view }));
  return texts;
}

async function chaosGame(t, seed) {
  const rand = seededRandom(seed);
  const between = (lo, hi) => lo + Math.floor(rand() * (hi - lo + 1));
  await scenario(t, async (ctx) => {
    const server = await ctx.server({ bots: 3, botDelay: 5000, botGap: 300, botVoteDelay: 1500, questions: QUESTIONS,
      timeLimit: 8000, minPlayers: 3 });
    const links = await Promise.all([0, 1, 2].map(() => new Link(server.port).start()));
    t.after(() => Promise.all(links.map((l) => l.close())));
    const names = ['chost', 'cjoin1', 'cjoin2'];
    const clients = names.map((name, i) => ctx.client({ apiUrl: server.apiUrl, url: links[i].url }, { name }));
    await Promise.all(clients.map((c) => c.ready()));
    await Promise.all(clients.map((c) => c.waitFor({ view: 'EnterPlayerView' }, 120)));
    const [host, ...joiners] = clients;

    const pin = await hostRoom(ctx, host, 'Chaos Host');
    for (const [i, j] of joiners.entries()) {
      await typePin(ctx, j, `Chaos ${i + 1}`, pin);
      await j.waitFor({ view: 'LobbyView' }, 60);
    }
    await until(async () => (await host.state()).players.length === 6, 'three players and three bots in the lobby', 60000);
    await host.waitFor({ path: 'LobbyView/btnContinue' }, 30);
    await settle(host, 60);
    await host.click('LobbyView/btnContinue');

    // Drops of 1–5 s on random links at random moments, and two server restarts.
    let chaosOn = true;
    let restarts = 0;
    const chaos = (async () => {
      while (chaosOn) {
        await sleep(between(700, 2500));
        if (!chaosOn) break;
        if (restarts < 2 && rand() < 0.15) {
          restarts += 1;
          await server.restart();
        } else {
          links[between(0, 2)].cut(between(1000, 5000));
        }
      }
    })();

    // The host moves the game on: Continue on each result, and the reconnection popup's
    // Continue when it came back into a shown result. The question asked last, from the log:
    const lastAsked = () => {
      let n = 0;
      for (const l of server.log) {
        const m = /-> question \(to \d+\) .*"queNo":(\d+)/.exec(l);
        if (m) n = Number(m[1]);
      }
      return n;
    };
    const reconnected = tr('Reconnected!, Tap on continue to proceed');
    // Each player taps a vote once per question it sees, as long as the game runs.
    // (Their own generator: the chaos schedule must not depend on how often they looked.)
    const voteRand = seededRandom(seed + 7919);
    let playing = true;
    const voting = clients.map((c) => (async () => {
      const votedIn = new Set();
      while (playing) {
        await sleep(300 + Math.floor(voteRand() * 900));
        const st = await c.state().catch(() => null);
        const queNo = lastAsked();
        if (!st || !QUESTION_SCREENS.has(st.view) || votedIn.has(queNo)) continue;
        if (await voteOnce(c, st.view, voteRand).catch(() => false)) votedIn.add(queNo);
      }
    })());
    let lastContinue = false;
    const over = () => server.log.some((l) => /-> battleComplete \(to/.test(l));
    await until(async () => {
      if (over()) return true;
      // Whoever hosts now presses (the host role may have moved while the host was away).
      for (const [i, c] of clients.entries()) {
        const st = await c.state().catch(() => null);
        if (!st) continue;
        if (st.popup && st.popup.text.includes(reconnected)) {
          await c.click('CommonView/btnInfoPositive').catch(() => {});
          continue;
        }
        if (!QUESTION_SCREENS.has(st.view)) continue;
        const button = await c.find(`${st.view}/rectContinueButton`).catch(() => null);
        if (!button || !button.visible) continue;
        if (lastAsked() === QUESTIONS && !lastContinue) {
          // The moment the issue was about: a player's link drops as the last Continue goes.
          lastContinue = true;
          chaosOn = false;
          await chaos;
          const others = [0, 1, 2].filter((k) => k !== i);
          links[others[between(0, 1)]].cut(between(1000, 2500));
          if (rand() < 0.5) setTimeout(() => { restarts += 1; server.restart(); }, 300);
        }
        await c.click(`${st.view}/rectContinueButton`).catch(() => {});
      }
      return false;
    }, 'the end of the game', 240000, 250);
    chaosOn = false;
    playing = false;
    await Promise.all([chaos, ...voting]);

    // Everyone reaches the end within the grace period, on the same screen with the same texts.
    const finals = await Promise.all(clients.map((c) => until(async () => {
      const st = await c.state();
      return END_SCREENS.has(st.view) ? st.view : null;
    }, `${c.name} on the final screen`, 90000).catch(() => null)));
    const lost = finals.filter((v) => v === null).length;
    for (const c of clients) await settle(c, 240);
    const signatures = await Promise.all(clients.map(async (c, i) => (finals[i]
      ? `${finals[i]}: ${(await screenTexts(c, finals[i])).join(' | ')}` : `${c.name}: lost`)));
    const differ = new Set(signatures).size - 1;
    const votes = auditVotes(server.log, 6);
    const drops = links.reduce((n, l) => n + l.drops, 0);
    const line = `chaos seed ${seed}: players lost ${lost}, screens that differ ${differ}, acknowledged votes ` +
      `${votes.acknowledged} (${votes.byPlayers} by the players) over ${votes.questions} results, lost ${votes.lost}, doubled ${votes.doubled}; ` +
      `${drops} drops, ${restarts} server restarts; final screen ${finals[0]}`;
    t.diagnostic(line);
    console.log(line);
    assert.equal(lost, 0, signatures.join('\n'));
    assert.equal(differ, 0, signatures.join('\n'));
    assert.equal(votes.questions, QUESTIONS, 'every question got its result');
    assert.equal(votes.lost, 0);
    assert.equal(votes.doubled, 0);
  });
}

for (const seed of SEEDS) {
  test(`chaos game, seed ${seed}: drops at random moments and at the last Continue, server restarts; ` +
    'every player on the same podium, no vote lost or doubled', { timeout: 600000 }, (t) => chaosGame(t, seed));
}
