'use strict';
// One share of the load, as a child of ramp.js: rooms of 8 raw Engine.IO/Socket.IO clients on
// the game server (a host that starts the game and moves on after each result, everyone
// answering each question once within 5 s) and the same rooms on the echo server (everyone
// answering once every 5 s). Measures the time from an answer to its own "votesCasted".

const WebSocket = require(require.resolve('ws', { paths: [`${__dirname}/../../server`] }));

const ROOM = 8;
const PERIOD = 5000;
let gameUrls = [];
let echoUrl = '';
let tag = '';
let measuring = false;
const lat = { game: [], echo: [] };
let votes = 0;
let failures = 0;
let seq = 0;

const now = () => Number(process.hrtime.bigint()) / 1e6;

// A raw Socket.IO client: no reconnection, just the packets.
class Client {
  constructor(url, query, onEvent) {
    this.onEvent = onEvent;
    const q = new URLSearchParams({ EIO: '4', transport: 'websocket', ...query });
    this.ws = new WebSocket(`${url.replace(/^http/, 'ws')}/socket.io/?${q}`);
    this.ready = new Promise((resolve, reject) => {
      this.ws.on('message', (data) => {
        const s = data.toString();
        if (s === '2') return this.ws.send('3');
        if (s[0] === '0') return this.ws.send('40');
        if (s.startsWith('40')) return resolve();
        if (s.startsWith('42')) {
          const [event, arg] = JSON.parse(s.slice(2));
          this.onEvent(event, arg);
        }
        return undefined;
      });
      this.ws.on('error', (err) => { failures += 1; reject(err); });
      this.ws.on('close', () => { if (!this.closing) failures += 1; });
    });
  }

  emit(event, arg) {
    if (this.ws.readyState === WebSocket.OPEN) this.ws.send(`42${JSON.stringify(arg === undefined ? [event] : [event, arg])}`);
  }

  close() {
    this.closing = true;
    this.ws.close();
  }
}

class GameRoom {
  constructor(n) {
    this.ids = Array.from({ length: ROOM }, (_, i) => `${tag}g${n}_${i}`);
    this.url = gameUrls[n % gameUrls.length];
    this.clients = [];
    this.sentAt = new Map();
    this.timers = new Set();
  }

  async open() {
    let seen = 0;
    const host = this.client(0, (event, arg) => {
      if (event === 'createBattle') {
        seen = 0;
        for (let i = 1; i < ROOM; i++) this.clients[i].emit('joinBattle', { name: `P${i}`, profile: '', room_code: arg, lang: 'en' });
      }
      if (event === 'onPlayerJoined' && ++seen === ROOM - 1) host.emit('startBattle');
      if (event === 'battleComplete') this.newGame(); // the same eight play again
    });
    await host.ready;
    for (let i = 1; i < ROOM; i++) {
      // Players of one room may sit on different nodes: each connects where its turn says.
      await this.client(i, () => {}, gameUrls[(i + this.ids.length) % gameUrls.length]).ready;
    }
    const started = new Promise((resolve) => { this.started = resolve; });
    this.newGame();
    await started;
  }

  newGame() {
    this.clients[0].emit('createBattle', { name: 'Host', profile: '', lang: 'en', level: 'mild', theme: 'friends' });
  }

  client(i, extra, url = this.url) {
    const id = this.ids[i];
    const c = new Client(url, { user_id: id }, (event, arg) => {
      extra(event, arg);
      if (event === 'question') {
        if (i === 0 && this.started) this.started();
        this.answerLater(i, arg);
      }
      else if (event === 'votesCasted' && arg.userId === id) {
        const t = this.sentAt.get(id);
        if (t !== undefined) {
          this.sentAt.delete(id);
          if (measuring) { lat.game.push(now() - t); votes += 1; }
        }
      } else if (event === 'result' && i === 0) c.emit('changeQuestion');
    });
    this.clients[i] = c;
    return c;
  }

  answerLater(i, q) {
    const t = setTimeout(() => {
      this.timers.delete(t);
      const id = this.ids[i];
      const votedTo = q.type === 3 ? q.players[0] : this.ids[(i + 1) % ROOM];
      this.sentAt.set(id, now());
      this.clients[i].emit('answer', { queNo: String(q.queNo), votedTo, location: q.type === 3 ? { x: 1, y: 2 } : null });
    }, Math.random() * PERIOD);
    this.timers.add(t);
  }

  close() {
    for (const t of this.timers) clearTimeout(t);
    for (const c of this.clients) c && c.close();
  }
}

class EchoRoom {
  constructor(n) {
    this.room = `${tag}e${n}`;
    this.clients = [];
    this.timers = [];
  }

  async open() {
    for (let i = 0; i < ROOM; i++) {
      const id = `${this.room}_${i}`;
      let sentAt;
      const c = new Client(echoUrl, { user_id: id, room: this.room }, (event, arg) => {
        if (event === 'votesCasted' && arg.userId === id && sentAt !== undefined) {
          if (measuring) lat.echo.push(now() - sentAt);
          sentAt = undefined;
        }
      });
      await c.ready;
      this.clients.push(c);
      const first = setTimeout(() => {
        const tick = () => {
          sentAt = now();
          c.emit('answer', { queNo: '1', votedTo: `${this.room}_${(i + 1) % ROOM}`, location: null });
        };
        tick();
        this.timers.push(setInterval(tick, PERIOD));
      }, Math.random() * PERIOD);
      this.timers.push(first);
    }
  }

  close() {
    for (const t of this.timers) clearTimeout(t);
    for (const c of this.clients) c.close();
  }
}

const rooms = [];
process.on('message', async (m) => {
  if (m.setup) {
    ({ gameUrls, echoUrl, tag } = m.setup);
    tag = `${tag}_${seq++}_`;
    process.send({ ok: true });
  } else if (m.rooms !== undefined) {
    const made = [];
    while (rooms.length + made.length < m.rooms) {
      const n = rooms.length + made.length;
      made.push({ game: new GameRoom(n), echo: new EchoRoom(n) });
    }
    // A few rooms at a time, so opening them is not itself a storm.
    for (let i = 0; i < made.length; i += 10) {
      await Promise.all(made.slice(i, i + 10).flatMap((r) => [r.game.open(), r.echo.open()]));
    }
    rooms.push(...made);
    process.send({ ok: true });
  } else if (m.measure === 'start') {
    lat.game = [];
    lat.echo = [];
    votes = 0;
    measuring = true;
    process.send({ ok: true });
  } else if (m.measure === 'stop') {
    measuring = false;
    process.send({ game: lat.game, echo: lat.echo, votes, failures });
  } else if (m.quit) {
    for (const r of rooms) { r.game.close(); r.echo.close(); }
    setTimeout(() => process.exit(0), 200);
  }
});
