'use strict';
// Rooms, seats and the question loop. Every state change goes through commit(): journal
// first, then memory, then the events that announce it. Timers and who is connected live
// only in memory: after a restart every seat counts as disconnected until its player rejoins.

const crypto = require('node:crypto');
const R = require('./rooms');
const { LANGUAGES } = require('./content');

const PIN_ALPHABET = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789'; // no 0/O, 1/I/L
const PIN_LENGTH = 6;
const LATE_ANSWER_SLACK_MS = 750; // an answer sent at the client's deadline is still on its way
const REMOVED_CODE = 423; // the host removed this player; the client shows why and goes back to entry
const MAX_NAME = 40;
const MAX_PROFILE = 2048;
const BOT_NAMES = [
  'Robo Rita', 'Byte Benny', 'Pixel Pia', 'Sprocket Sam', 'Chip Charlie', 'Gizmo Gina',
  'Widget Walt', 'Bolt Bella', 'Turbo Tess', 'Nano Nils', 'Servo Sofia', 'Circuit Carl',
];

// Where the two candidates' pictures stand while the room votes on a battle (world units of the
// phone's canvas, y up): centres and radius. A bot taps inside the picture it votes for.
const BATTLE_PICTURES = { left: { x: -261, y: 354 }, right: { x: 255, y: 354 }, radius: 200 };

// A point on the candidate's picture, as a thumb lands: anywhere within 70 % of the radius,
// evenly over the disc.
function botTapPoint(left, rand) {
  const c = left ? BATTLE_PICTURES.left : BATTLE_PICTURES.right;
  const r = BATTLE_PICTURES.radius * 0.7 * Math.sqrt(rand());
  const a = 2 * Math.PI * rand();
  return { x: Math.round(c.x + r * Math.cos(a)), y: Math.round(c.y + r * Math.sin(a)) };
}

const randomUnit = () => crypto.randomInt(0, 2 ** 32) / 2 ** 32;

// Error packet codes (see server/README.md).
const SEAT_TAKEN = 409; // the seat is bound to another device's seat secret
const SEAT_SECRET_REQUIRED = 401; // --require-seat-secret and the connection carried none

// The seat secret is random and long, so one fast hash suffices; it is never kept or logged.
function hashSeatSecret(secret) {
  return crypto.createHash('sha256').update(secret, 'utf8').digest('hex');
}

function sameHash(a, b) {
  const x = Buffer.from(a, 'utf8');
  const y = Buffer.from(b, 'utf8');
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

// --- payload checks: each returns the cleaned value or a string saying what is wrong ------

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function cleanName(v) {
  if (typeof v !== 'string') return { error: 'name is not text' };
  const name = [...v.replace(/[\u0000-\u001f\u007f]/g, '').trim()].slice(0, MAX_NAME).join('');
  return { value: name || 'Player' };
}

function cleanProfile(v) {
  if (typeof v !== 'string') return { error: 'profile is not text' };
  if (v.length > MAX_PROFILE) return { error: 'profile address too long' };
  // Only absolute web addresses travel on to the other phones.
  return { value: /^https?:\/\/[^\s]+$/i.test(v) ? v : '' };
}

function cleanLang(v) {
  if (typeof v !== 'string') return { error: 'lang is not text' };
  return { value: LANGUAGES.includes(v) ? v : 'en' };
}

function cleanLocation(v) {
  if (v === null) return { value: null };
  if (!isPlainObject(v)) return { error: 'location is neither null nor {x, y}' };
  const { x, y } = v;
  if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) {
    return { error: 'location x/y are not numbers' };
  }
  if (Math.abs(x) > 1e6 || Math.abs(y) > 1e6) return { error: 'location out of range' };
  return { value: { x, y } };
}

const HANDLERS = new Map([
  ['createBattle', (g, ...a) => g.onCreate(...a)],
  ['joinBattle', (g, ...a) => g.onJoin(...a)],
  ['startBattle', (g, ...a) => g.onStart(...a)],
  ['changeQuestion', (g, ...a) => g.onChangeQuestion(...a)],
  ['answer', (g, ...a) => g.onAnswer(...a)],
  ['leaveBattle', (g, ...a) => g.onLeave(...a)],
  ['rejoinBattle', (g, ...a) => g.onRejoin(...a)],
  ['kickPlayer', (g, ...a) => g.onKick(...a)],
]);

class Game {
  // out: {send(playerId, event, payload) -> bool, error(playerId, code, message)}
  constructor({ settings, bank, store, out, log, now = Date.now, rand = randomUnit }) {
    this.settings = settings;
    this.bank = bank;
    this.store = store;
    // Whatever goes out waits until the changes made before it are durable, in order.
    this.out = {
      send: (...a) => { store.whenDurable(() => out.send(...a)); return true; },
      // One payload to several players, encoded once where the sockets allow it.
      sendAll: (ids, event, payload) => store.whenDurable(() => {
        if (out.sendAll) out.sendAll(ids, event, payload);
        else for (const id of ids) out.send(id, event, payload);
      }),
      error: (...a) => store.whenDurable(() => out.error(...a)),
    };
    this.log = log;
    this.now = now;
    this.rand = rand;
    this.state = R.emptyState();
    this.connected = new Set(); // seated players whose client is here and has (re)joined
    this.graceTimers = new Map(); // player id -> timer
    this.restartPending = new Set(); // seats carried over a restart, not yet back
    this.roomTimers = new Map(); // pin -> {question, end, bots: Set}
    this.hostTimers = new Map(); // pin -> timer of the wait for a dropped host
    this.handOverDue = new Set(); // pins whose host wait ran out with nobody to take over
    this.canHost = new Set(); // players whose client takes "hostChanged" (its connection said so)
    this.seatHashOf = new Map(); // player id -> seat secret hash of its current connection
    this.botBase = '';
    if (store.setRoomCounter) store.setRoomCounter(() => this.state.rooms.size);
    if (store.setStateSource) store.setStateSource(() => R.stateToJSON(this.state));
    if (store.setRoomLookup) store.setRoomLookup((pin) => this.state.rooms.get(pin) || null);
    this.pins = null;
  }

  // --- lifecycle ---------------------------------------------------------------------------

  // Loads what is sound, room by room: a room that fails its checks is left out with an error
  // line and the file it came from is set aside, the others play on.
  restore({ worker = false } = {}) {
    const { rooms, changes } = this.store.load();
    this.state = R.stateFromJSON(rooms);
    for (const r of this.state.rejected) this.log.error(`store: saved room ${r.pin} left out: ${r.why}`);
    if (this.state.rejected.length) this.store.markSnapshotDamaged(`held ${this.state.rejected.length} room(s) that could not be used`);
    const { malformed, skipped, dropped } = R.replay(this.state, changes);
    for (const r of dropped) this.log.error(`store: room ${r.pin} left out after its journal: ${r.why}`);
    if (malformed) this.log.error(`store: ${malformed} journal change(s) were malformed and left out`);
    if (skipped) this.log.warn(`store: ${skipped} journal changes did not fit the saved state and were skipped`);
    if (malformed || dropped.length) this.store.markJournalDamaged();
    const body = this.store.snapshot(R.stateToJSON(this.state));
    if (worker) this.store.startWorker(body);
    const count = this.state.rooms.size;
    this.log.info(`store: restored ${count} room(s) from ${rooms.length ? 'snapshot' : 'nothing'} + ${changes.length} journal change(s)`);
    for (const room of this.state.rooms.values()) this.resumeRoom(room);
  }

  // A room that comes back from storage: every seat counts as away until its player rejoins,
  // within the grace period counted from now. A finished room only waits out its grace.
  resumeRoom(room) {
    if (room.phase === 'finished') return this.resumeTimers(room);
    for (const s of room.seats) {
      if (s.bot) continue;
      this.restartPending.add(s.id);
      this.startGrace(room, s.id);
    }
    // Nobody is connected after a restart, the host included: its wait starts now.
    this.armHostWait(room);
    this.resumeTimers(room);
  }

  // A room another node owned, rebuilt from its stored form: it carries on here as after a
  // restart.
  adoptRoom(room) {
    this.state.rooms.set(room.pin, room);
    for (const s of room.seats) this.state.seatOf.set(s.id, room.pin);
    this.resumeRoom(room);
  }

  // Forgets a room this node no longer owns, without a change: its owner goes on with it.
  dropRoom(pin, why) {
    const room = this.state.rooms.get(pin);
    if (!room) return;
    this.log.error(`room=${pin} dropped here: ${why}`);
    for (const s of room.seats) {
      this.connected.delete(s.id);
      this.restartPending.delete(s.id);
      clearTimeout(this.graceTimers.get(s.id));
      this.graceTimers.delete(s.id);
      if (this.state.seatOf.get(s.id) === pin) this.state.seatOf.delete(s.id);
    }
    this.clearRoomTimers(pin);
    this.state.rooms.delete(pin);
  }

  // Re-arms what a restart lost: the question's deadline (counted from its original start),
  // the bots' votes and the bots still due to join.
  resumeTimers(room) {
    if (room.phase === 'finished') return this.armEndTimer(room);
    if (room.phase === 'lobby') {
      const missing = room.botsWanted - room.botsAdded;
      for (let i = 0; i < missing; i++) this.scheduleBotJoin(room.pin, this.settings.botDelay + i * this.settings.botGap);
    }
    if (room.phase === 'running' && !room.current) {
      // Started but its first question was lost with a damaged journal: ask it now.
      this.ask(room);
      return;
    }
    const cur = room.current;
    if (room.phase === 'running' && cur && !cur.result) {
      this.armQuestionTimer(room);
      this.scheduleBotVotes(room);
    }
  }

  async stop() {
    for (const t of this.graceTimers.values()) clearTimeout(t);
    this.graceTimers.clear();
    for (const t of this.hostTimers.values()) clearTimeout(t);
    this.hostTimers.clear();
    for (const pin of [...this.roomTimers.keys()]) this.clearRoomTimers(pin);
    try {
      if (this.store.stopWorker) await this.store.stopWorker();
      if (this.store.drain) await this.store.drain();
      this.store.snapshot(R.stateToJSON(this.state));
    } catch (err) {
      this.log.error(`store: final snapshot failed: ${err.message}`);
    }
    this.store.close();
  }

  commit(change) {
    this.store.append(change);
    const ok = R.applyChange(this.state, change);
    if (!ok) this.log.error(`state: change ${change.op} for room ${change.room} did not apply`);
    return ok;
  }

  // --- sending -------------------------------------------------------------------------------

  send(room, id, event, payload) {
    this.log.send({ room: room && room.pin, player: id }, event, payload);
    this.out.send(id, event, payload);
  }

  broadcast(room, event, payload, exceptId) {
    const to = room.seats.filter((s) => !s.bot && s.id !== exceptId).map((s) => s.id);
    this.log.send({ room: room.pin }, `${event} (to ${to.length})`, payload);
    this.out.sendAll(to, event, payload);
  }

  errorPacket(room, id, code, message) {
    this.log.send({ room: room && room.pin, player: id }, `error packet`, { code, message });
    this.out.error(id, code, message);
  }

  roomOf(id) {
    const pin = this.state.seatOf.get(id);
    return pin ? this.state.rooms.get(pin) : null;
  }

  // --- connection ------------------------------------------------------------------------

  // Whether a new connection may speak for this player id: null when it may, else the error
  // packet {code, message} it gets. A seat bound to a secret takes only that secret; a seat
  // taken without one keeps the old rule (the newest connection wins).
  admit(id, seatHash) {
    if (this.settings.requireSeatSecret && !seatHash) {
      return { code: SEAT_SECRET_REQUIRED, message: 'This server needs a seat secret in the handshake auth' };
    }
    const room = this.roomOf(id);
    const s = room && R.seat(room, id);
    if (s && s.seatHash && !(seatHash && sameHash(s.seatHash, seatHash))) {
      return { code: SEAT_TAKEN, message: 'This player is already playing on another device' };
    }
    return null;
  }

  onConnect(id, { hostChanged = false, seatHash = null } = {}) {
    if (hostChanged) this.canHost.add(id);
    else this.canHost.delete(id);
    this.seatHashOf.set(id, seatHash);
    const room = this.roomOf(id);
    this.log.info(`${room ? `room=${room.pin} ` : ''}player=${id} connected${room ? ' (holds a seat)' : ''}`);
    this.send(room, id, 'connectData', this.settings.minPlayers);
  }

  onDisconnect(id, reason) {
    this.canHost.delete(id);
    const room = this.roomOf(id);
    this.log.info(`${room ? `room=${room.pin} ` : ''}player=${id} disconnected (${reason})`);
    if (!room || !this.connected.has(id)) return;
    this.connected.delete(id);
    if (room.phase === 'finished') return; // the room waits for rejoins as a whole
    this.broadcast(room, 'playerDisconnected', id, id);
    this.startGrace(room, id);
    if (room.host === id) this.armHostWait(room);
    this.checkAllVoted(room);
  }

  // --- host hand-over ----------------------------------------------------------------------

  armHostWait(room) {
    const pin = room.pin;
    const host = room.host;
    clearTimeout(this.hostTimers.get(pin));
    this.hostTimers.set(pin, setTimeout(() => {
      this.hostTimers.delete(pin);
      const live = this.state.rooms.get(pin);
      if (!live || live.host !== host || this.connected.has(host)) return;
      this.log.info(`room=${pin} host=${host} away for ${this.settings.hostWait} ms`);
      this.handOver(live);
    }, this.settings.hostWait));
  }

  clearHostWait(pin) {
    clearTimeout(this.hostTimers.get(pin));
    this.hostTimers.delete(pin);
    this.handOverDue.delete(pin);
  }

  // The connected player seated longest hosts from now on; with nobody here the first one
  // back takes it (see onRejoin). Only a client that said it takes "hostChanged" can host: an
  // older one would never show Continue, and the room is better off closing as it used to.
  handOver(room) {
    const next = room.seats.find((s) => !s.bot && s.id !== room.host && this.connected.has(s.id) && this.canHost.has(s.id));
    if (!next) {
      this.log.info(`room=${room.pin} host away and nobody here to take over yet`);
      this.handOverDue.add(room.pin);
      return;
    }
    const from = room.host;
    this.handOverDue.delete(room.pin);
    if (!this.commit({ op: 'host', room: room.pin, id: next.id, from })) return;
    this.log.info(`room=${room.pin} host role ${from} -> ${next.id}`);
    this.broadcast(room, 'hostChanged', { owner: next.id });
  }

  startGrace(room, id) {
    clearTimeout(this.graceTimers.get(id));
    const pin = room.pin;
    this.graceTimers.set(id, setTimeout(() => {
      this.graceTimers.delete(id);
      this.restartPending.delete(id);
      const now = this.roomOf(id);
      if (!now || now.pin !== pin || this.connected.has(id)) return;
      this.log.info(`room=${pin} player=${id} did not come back within ${this.settings.grace} ms`);
      this.leave(now, id, 'grace period over');
    }, this.settings.grace));
  }

  markConnected(id) {
    clearTimeout(this.graceTimers.get(id));
    this.graceTimers.delete(id);
    this.restartPending.delete(id);
    this.connected.add(id);
  }

  // --- client events ---------------------------------------------------------------------

  handle(id, event, payload) {
    const room = this.roomOf(id);
    this.log.recv({ room: room && room.pin, player: id }, event, payload);
    // A Map, so names like "constructor" or "__proto__" find nothing.
    const handler = typeof event === 'string' ? HANDLERS.get(event) : undefined;
    if (!handler) return this.log.ignored({ room: room && room.pin, player: id }, String(event).slice(0, 40), 'unknown event');
    handler(this, id, payload, room);
  }

  onCreate(id, p, current) {
    const ctx = { room: current && current.pin, player: id };
    if (!isPlainObject(p)) return this.log.ignored(ctx, 'createBattle', 'payload is not an object');
    const name = cleanName(p.name);
    const profile = cleanProfile(p.profile);
    const lang = cleanLang(p.lang);
    for (const r of [name, profile, lang]) if (r.error) return this.log.ignored(ctx, 'createBattle', r.error);
    if (typeof p.level !== 'string' || typeof p.theme !== 'string') {
      return this.log.ignored(ctx, 'createBattle', 'level or theme is not text');
    }
    if (!this.bank.isValidChoice(p.level, p.theme)) {
      return this.errorPacket(null, id, 400, `Unknown level "${p.level.slice(0, 40)}" or theme "${p.theme.slice(0, 40)}"`);
    }
    if (current) this.leave(current, id, 'created another room');
    const pin = this.freshPin();
    const botsWanted = Math.min(this.settings.bots, this.settings.roomSize - 1);
    this.commit({
      op: 'create', room: pin, host: id, level: p.level, theme: p.theme, at: this.now(),
      name: name.value, profile: profile.value, lang: lang.value, botsWanted, ...this.seatHashChange(id),
    });
    this.markConnected(id);
    const room = this.state.rooms.get(pin);
    this.send(room, id, 'createBattle', pin);
    // The room's web link, for the host to show as a QR code; clients that do not know the
    // event drop it.
    if (this.joinBase) {
      const url = `${this.joinBase}/join/${pin}`;
      this.log.info(`room=${pin} join link ${url}`);
      this.send(room, id, 'joinLink', { pin, url });
    }
    for (let i = 0; i < botsWanted; i++) this.scheduleBotJoin(pin, this.settings.botDelay + i * this.settings.botGap);
  }

  seatHashChange(id) {
    const seatHash = this.seatHashOf.get(id);
    return seatHash ? { seatHash } : {};
  }

  freshPin() {
    if (this.pins) return this.pins.takePin(); // several nodes: PINs claimed in advance
    for (;;) {
      let pin = '';
      for (let i = 0; i < PIN_LENGTH; i++) pin += PIN_ALPHABET[crypto.randomInt(PIN_ALPHABET.length)];
      if (!this.state.rooms.has(pin)) return pin;
    }
  }

  onJoin(id, p, current) {
    const ctx = { room: current && current.pin, player: id };
    if (!isPlainObject(p)) return this.log.ignored(ctx, 'joinBattle', 'payload is not an object');
    const name = cleanName(p.name);
    const profile = cleanProfile(p.profile);
    const lang = cleanLang(p.lang);
    for (const r of [name, profile, lang]) if (r.error) return this.log.ignored(ctx, 'joinBattle', r.error);
    if (typeof p.room_code !== 'string') return this.log.ignored(ctx, 'joinBattle', 'room_code is not text');
    const pin = p.room_code.trim().toUpperCase();
    const room = this.state.rooms.get(pin);
    if (room && current === room) {
      // Already seated here (the app was restarted and the PIN typed again): same as a rejoin.
      return this.onRejoin(id, undefined, room);
    }
    if (room && R.wasRemoved(room, id)) {
      this.log.info(`player=${id} join ${pin} refused: removed by the host`);
      return this.errorPacket(room, id, REMOVED_CODE, 'The host removed you from this room');
    }
    let why = null;
    if (!room) why = 'no such room';
    else if (room.phase === 'finished') why = 'game is over';
    else if (room.phase !== 'lobby') why = 'game already running';
    else if (room.seats.length >= this.settings.roomSize) why = 'room is full';
    if (why) {
      this.log.info(`player=${id} join ${JSON.stringify(pin.slice(0, 12))} refused: ${why}`);
      return this.send(room, id, 'errorRoomNotFound');
    }
    if (current) this.leave(current, id, 'joined another room');
    this.commit({ op: 'join', room: pin, id, name: name.value, profile: profile.value, lang: lang.value, ...this.seatHashChange(id) });
    this.markConnected(id);
    this.send(room, id, 'joinBattle', R.joinedPlayers(room));
    this.broadcast(room, 'onPlayerJoined', { id, name: name.value, profile: profile.value }, id);
    if (this.handOverDue.has(pin)) this.handOver(room);
  }

  onStart(id, _p, room) {
    const ctx = { room: room && room.pin, player: id };
    if (!room) return this.log.ignored(ctx, 'startBattle', 'not in a room');
    if (room.host !== id) return this.log.ignored(ctx, 'startBattle', 'only the host can start');
    if (room.phase !== 'lobby') return this.log.ignored(ctx, 'startBattle', 'game already started');
    if (room.seats.length < this.settings.minPlayers) {
      return this.log.ignored(ctx, 'startBattle', `${room.seats.length} of ${this.settings.minPlayers} players`);
    }
    const plan = this.bank.plan(room.theme, this.settings.questions);
    if (plan.length === 0) return this.log.error(`room=${room.pin} theme ${room.theme} has no questions`);
    this.clearBotTimers(room.pin); // bots still on their way cannot join a running game
    this.commit({ op: 'start', room: room.pin, at: this.now(), timeLimit: this.settings.timeLimit, plan });
    this.broadcast(room, 'startBattle', R.availPlayers(room));
    this.ask(room);
  }

  ask(room) {
    const queNo = room.current ? room.current.queNo + 1 : 1;
    const q = room.plan[queNo - 1];
    let type = q.type;
    let players = [];
    let candidates = [];
    if (type === 3) {
      if (room.seats.length < 2) {
        type = 2; // a battle needs two players; ask it as an exposed question instead
      } else {
        const pool = room.seats.slice();
        const a = pool.splice(Math.floor(this.rand() * pool.length), 1)[0];
        const b = pool[Math.floor(this.rand() * pool.length)];
        candidates = [a, b].map((s) => ({ id: s.id, name: s.name, profile: s.profile }));
        players = candidates.map((c) => c.id);
      }
    }
    this.commit({
      op: 'ask', room: room.pin, queNo, id: q.id, type, que: q.que, players, candidates, startedAt: this.now(),
    });
    this.broadcast(room, 'question', R.questionPayload(room.current));
    this.armQuestionTimer(room);
    this.scheduleBotVotes(room);
  }

  armQuestionTimer(room) {
    const timers = this.timersOf(room.pin);
    clearTimeout(timers.question);
    const cur = room.current;
    const wait = Math.max(0, cur.startedAt + room.timeLimit + LATE_ANSWER_SLACK_MS - this.now());
    const queNo = cur.queNo;
    timers.question = setTimeout(() => {
      timers.question = null;
      const live = this.state.rooms.get(room.pin);
      if (live && live.current && live.current.queNo === queNo && !live.current.result) {
        this.log.info(`room=${room.pin} question ${queNo}: time is up`);
        this.finishQuestion(live);
      }
    }, wait);
  }

  onAnswer(id, p, room) {
    const ctx = { room: room && room.pin, player: id };
    if (!room) return this.log.ignored(ctx, 'answer', 'not in a room');
    const cur = room.current;
    if (room.phase !== 'running' || !cur) return this.log.ignored(ctx, 'answer', 'no question is running');
    if (!isPlainObject(p)) return this.log.ignored(ctx, 'answer', 'payload is not an object');
    if (typeof p.queNo !== 'string' || !/^\d{1,9}$/.test(p.queNo)) return this.log.ignored(ctx, 'answer', 'queNo is not decimal text');
    if (Number(p.queNo) !== cur.queNo) return this.log.ignored(ctx, 'answer', `queNo ${p.queNo} is not the current ${cur.queNo}`);
    if (cur.result) return this.log.ignored(ctx, 'answer', 'result already out');
    if (typeof p.votedTo !== 'string') return this.log.ignored(ctx, 'answer', 'votedTo is not text');
    if (!Object.prototype.hasOwnProperty.call(p, 'location')) return this.log.ignored(ctx, 'answer', 'location missing');
    const loc = cleanLocation(p.location);
    if (loc.error) return this.log.ignored(ctx, 'answer', loc.error);
    if (cur.votes.some((v) => v.userId === id)) return this.log.ignored(ctx, 'answer', 'already voted');
    let location = loc.value;
    if (cur.type === 3) {
      if (!cur.players.includes(p.votedTo)) return this.log.ignored(ctx, 'answer', 'battle vote not for one of the pair');
      if (!location) return this.log.ignored(ctx, 'answer', 'battle vote without a location');
    } else {
      if (!R.seat(room, p.votedTo)) return this.log.ignored(ctx, 'answer', 'votedTo is not in the room');
      location = null; // only battle votes carry a tap point
    }
    this.vote(room, id, p.votedTo, location);
  }

  vote(room, voter, votedTo, location) {
    const cur = room.current;
    this.commit({ op: 'vote', room: room.pin, queNo: cur.queNo, userId: voter, votedTo, location });
    this.broadcast(room, 'votesCasted', { location, votedTo, userId: voter });
    this.checkAllVoted(room);
  }

  // The result comes early once everyone who is here has voted. Seats carried over a
  // restart count as still to vote until they are back or their grace runs out: the
  // restart was ours, not theirs.
  checkAllVoted(room) {
    const cur = room.current;
    if (room.phase !== 'running' || !cur || cur.result) return;
    const voted = new Set(cur.votes.map((v) => v.userId));
    const waitingFor = room.seats.filter((s) => s.bot || this.connected.has(s.id) || this.restartPending.has(s.id));
    const here = room.seats.filter((s) => s.bot || this.connected.has(s.id));
    if (here.some((s) => !s.bot) && waitingFor.every((s) => voted.has(s.id))) this.finishQuestion(room);
  }

  finishQuestion(room) {
    const timers = this.timersOf(room.pin);
    clearTimeout(timers.question);
    timers.question = null;
    this.clearBotTimers(room.pin);
    const result = R.computeResult(room);
    this.commit({ op: 'result', room: room.pin, queNo: room.current.queNo, result });
    this.broadcast(room, 'result', result);
  }

  onChangeQuestion(id, _p, room) {
    const ctx = { room: room && room.pin, player: id };
    if (!room) return this.log.ignored(ctx, 'changeQuestion', 'not in a room');
    if (room.host !== id) return this.log.ignored(ctx, 'changeQuestion', 'only the host moves on');
    if (room.phase !== 'running' || !room.current) return this.log.ignored(ctx, 'changeQuestion', 'no game running');
    if (!room.current.result) return this.log.ignored(ctx, 'changeQuestion', 'result not out yet');
    if (room.current.queNo < room.totalQuestions) return this.ask(room);
    this.finishGame(room);
  }

  // The room outlives its game by the grace period with the awards kept, so a player whose
  // connection dropped as the host moved on still gets "battleComplete" when it rejoins.
  finishGame(room) {
    const awards = R.computeAwards(room);
    for (const s of room.seats) {
      if (s.bot) continue;
      clearTimeout(this.graceTimers.get(s.id));
      this.graceTimers.delete(s.id);
      this.restartPending.delete(s.id);
    }
    this.clearRoomTimers(room.pin);
    this.clearHostWait(room.pin);
    this.commit({ op: 'finish', room: room.pin, awards, at: this.now() });
    const humans = room.seats.filter((s) => !s.bot);
    const here = humans.filter((s) => this.connected.has(s.id)).length;
    this.log.send({ room: room.pin }, `battleComplete (to ${here} of ${humans.length} here; kept ${this.settings.grace} ms for rejoins)`, awards);
    this.out.sendAll(humans.map((s) => s.id), 'battleComplete', awards);
    this.armEndTimer(room);
  }

  armEndTimer(room) {
    const timers = this.timersOf(room.pin);
    clearTimeout(timers.end);
    const pin = room.pin;
    const wait = Math.max(0, (room.finishedAt || 0) + this.settings.grace - this.now());
    timers.end = setTimeout(() => {
      timers.end = null;
      const live = this.state.rooms.get(pin);
      if (live && live.phase === 'finished') this.closeRoom(live, 'game over and its grace period ended');
    }, wait);
  }

  onLeave(id, _p, room) {
    if (!room) return this.log.ignored({ player: id }, 'leaveBattle', 'not in a room');
    this.leave(room, id, 'left');
  }

  leave(room, id, why) {
    const seats = room.seats.slice();
    this.connected.delete(id);
    clearTimeout(this.graceTimers.get(id));
    this.graceTimers.delete(id);
    this.restartPending.delete(id);
    if (room.phase === 'finished') {
      // The others are on the podium already: nothing to tell them.
      this.commit({ op: 'leave', room: room.pin, id, why });
      if (!room.seats.some((s) => !s.bot)) this.closeRoom(room, 'game over and every player gone');
      return;
    }
    if (room.host === id) {
      this.closeRoom(room, `host ${why}`);
      const payload = { leftUser: id, isOwner: true };
      const to = seats.filter((s) => !s.bot && s.id !== id);
      this.log.send({ room: room.pin }, `playerLeft (to ${to.length})`, payload);
      for (const s of to) this.out.send(s.id, 'playerLeft', payload);
      return;
    }
    this.commit({ op: 'leave', room: room.pin, id, why });
    this.broadcast(room, 'playerLeft', { leftUser: id, isOwner: false });
    if (!room.seats.some((s) => !s.bot)) return this.closeRoom(room, 'no players left');
    this.checkAllVoted(room);
  }

  closeRoom(room, why) {
    this.log.info(`room=${room.pin} closed: ${why}`);
    for (const s of room.seats) {
      if (s.bot) continue;
      this.connected.delete(s.id);
      this.restartPending.delete(s.id);
      clearTimeout(this.graceTimers.get(s.id));
      this.graceTimers.delete(s.id);
    }
    this.clearRoomTimers(room.pin);
    this.clearHostWait(room.pin);
    this.commit({ op: 'close', room: room.pin, why });
  }

  onRejoin(id, _p, room) {
    if (!room) {
      // Rare (a seat lost to game over or removal), so a scan of the rooms is fine here.
      for (const r of this.state.rooms.values()) {
        if (R.wasRemoved(r, id)) return this.errorPacket(r, id, REMOVED_CODE, 'The host removed you from this room');
      }
      return this.errorPacket(null, id, 404, 'The room of this player no longer exists');
    }
    if (room.phase === 'finished') return this.send(room, id, 'battleComplete', room.awards);
    const wasAway = !this.connected.has(id);
    this.markConnected(id);
    if (wasAway) this.broadcast(room, 'playerReconnected', id, id);
    if (room.host === id) this.clearHostWait(room.pin);
    else if (this.handOverDue.has(room.pin)) this.handOver(room);
    if (room.phase === 'lobby') {
      this.send(room, id, 'rejoinLobby', R.joinedPlayers(room));
    } else {
      const cur = room.current;
      const data = {
        isResultShown: Boolean(cur.result),
        host: room.host,
        ans: cur.votes.map((v) => ({ location: v.location, votedTo: v.votedTo, userId: v.userId })),
      };
      if (!cur.result) data.que = R.questionPayload(cur);
      this.send(room, id, 'reconnectionData', data);
    }
    // Someone coming back while the host is away learns it as the others did.
    if (room.host !== id && !this.connected.has(room.host)) this.send(room, id, 'playerDisconnected', room.host);
  }

  onKick(id, p, room) {
    const ctx = { room: room && room.pin, player: id };
    if (!room) return this.log.ignored(ctx, 'kickPlayer', 'not in a room');
    if (room.host !== id) return this.log.ignored(ctx, 'kickPlayer', 'only the host removes players');
    if (room.phase !== 'lobby') return this.log.ignored(ctx, 'kickPlayer', 'only in the lobby');
    if (!isPlainObject(p) || typeof p.userId !== 'string') return this.log.ignored(ctx, 'kickPlayer', 'userId is not text');
    if (p.userId === id) return this.log.ignored(ctx, 'kickPlayer', 'the host cannot remove itself');
    if (!R.seat(room, p.userId)) return this.log.ignored(ctx, 'kickPlayer', 'userId is not in the room');
    const gone = p.userId;
    this.connected.delete(gone);
    clearTimeout(this.graceTimers.get(gone));
    this.graceTimers.delete(gone);
    this.restartPending.delete(gone);
    this.commit({ op: 'kick', room: room.pin, id: gone });
    this.log.info(`room=${room.pin} player=${gone} removed by the host`);
    this.broadcast(room, 'playerLeft', { leftUser: gone, isOwner: false });
    this.errorPacket(room, gone, REMOVED_CODE, 'The host removed you from this room');
  }

  // --- bots ------------------------------------------------------------------------------

  timersOf(pin) {
    if (!this.roomTimers.has(pin)) this.roomTimers.set(pin, { question: null, end: null, bots: new Set() });
    return this.roomTimers.get(pin);
  }

  clearBotTimers(pin) {
    const t = this.roomTimers.get(pin);
    if (!t) return;
    for (const b of t.bots) clearTimeout(b);
    t.bots.clear();
  }

  clearRoomTimers(pin) {
    const t = this.roomTimers.get(pin);
    if (!t) return;
    clearTimeout(t.question);
    clearTimeout(t.end);
    this.clearBotTimers(pin);
    this.roomTimers.delete(pin);
  }

  botTimer(pin, ms, fn) {
    const timers = this.timersOf(pin);
    const t = setTimeout(() => {
      timers.bots.delete(t);
      fn();
    }, ms);
    timers.bots.add(t);
  }

  setBotBase(url) {
    this.botBase = url;
  }

  // Where players reach this server (its LAN address when it listens on all of them).
  setJoinBase(url) {
    this.joinBase = url;
  }

  scheduleBotJoin(pin, ms) {
    this.botTimer(pin, ms, () => {
      const room = this.state.rooms.get(pin);
      if (!room || room.phase !== 'lobby') return;
      if (room.seats.length >= this.settings.roomSize) return this.log.info(`room=${pin} no seat left for a bot`);
      const n = room.botsAdded;
      const id = `bot_${pin}_${n + 1}`;
      const names = this.settings.botNames ? this.settings.botNames.split('|').map((x) => x.trim()).filter(Boolean) : [];
      const list = names.length ? names : BOT_NAMES;
      const name = list[n % list.length];
      const profile = this.botBase ? `${this.botBase}/avatars/bot-${n}.png` : '';
      this.commit({ op: 'join', room: pin, id, name, profile, lang: 'en', bot: true });
      this.broadcast(room, 'onPlayerJoined', { id, name, profile });
    });
  }

  scheduleBotVotes(room) {
    const cur = room.current;
    const longest = Math.max(0, Math.min(this.settings.botVoteDelay, room.timeLimit - 300));
    for (const s of room.seats) {
      if (!s.bot || cur.votes.some((v) => v.userId === s.id)) continue;
      const ms = Math.round(longest * (0.25 + 0.75 * this.rand()));
      this.botTimer(room.pin, ms, () => {
        const live = this.state.rooms.get(room.pin);
        const c = live && live.current;
        if (!c || c.queNo !== cur.queNo || c.result || !R.seat(live, s.id)) return;
        if (c.votes.some((v) => v.userId === s.id)) return;
        let votedTo;
        let location = null;
        if (c.type === 3) {
          const left = this.rand() < 0.5;
          votedTo = c.players[left ? 0 : 1];
          location = botTapPoint(left, this.rand);
        } else {
          const others = live.seats.filter((o) => o.id !== s.id);
          votedTo = (others.length ? others : live.seats)[Math.floor(this.rand() * (others.length || live.seats.length))].id;
        }
        this.log.info(`room=${live.pin} player=${s.id} (bot) votes for ${votedTo}`);
        this.vote(live, s.id, votedTo, location);
      });
    }
  }
}

module.exports = {
  Game, PIN_ALPHABET, LATE_ANSWER_SLACK_MS, SEAT_TAKEN, SEAT_SECRET_REQUIRED, hashSeatSecret,
  BATTLE_PICTURES, botTapPoint,
};
