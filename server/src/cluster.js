'use strict';
// Several server processes (nodes) on one Redis. Each game room has one owner node that runs
// its timers, bots and journal; Redis records who owns what:
//
//   whovote:node:<node>    the node's lease: present while it lives, renewed every lease/3
//   whovote:nodes          every node that may own rooms
//   whovote:owned:<node>   the PINs a node owns
//   whovote:room:<PIN>     the owner of a PIN (SET NX: a PIN is unique across nodes)
//   whovote:snap:<PIN>     the room as of its last snapshot
//   whovote:journal:<PIN>  the room's changes since that snapshot, one JSON line each
//   whovote:seats          player id -> PIN of the seat
//
// A node whose lease has run out has died: any other node takes its rooms over by reading
// their snapshot and journal, as a restart does. Writes check the owner in the same script,
// so a node that lost a room can no longer change it. Events that reach a node which does not
// own the player's room go to the owner over a Redis channel per node; what the game sends
// reaches the players' sockets on any node through Socket.IO's Redis adapter.

const crypto = require('node:crypto');
const Redis = require('ioredis');
const R = require('./rooms');
const { whenDurable, releaseDurable } = require('./durable');

const K = {
  node: (id) => `whovote:node:${id}`,
  nodes: 'whovote:nodes',
  owned: (id) => `whovote:owned:${id}`,
  room: (pin) => `whovote:room:${pin}`,
  snap: (pin) => `whovote:snap:${pin}`,
  journal: (pin) => `whovote:journal:${pin}`,
  seats: 'whovote:seats',
  inbox: (id) => `whovote:inbox:${id}`,
  all: 'whovote:all',
};
const KEYS_NODES = K.nodes;
const PIN_ALPHABET = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789';
const SNAPSHOT_EVERY = 48; // journal lines of one room before its snapshot is rewritten
const PIN_POOL = 4;

const SCRIPTS = {
  // KEYS room, journal, snap; ARGV node, snapshot ('' for none), lines...
  roomWrite: [3, `
    if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
    if ARGV[2] ~= '' then
      redis.call('SET', KEYS[3], ARGV[2])
      redis.call('DEL', KEYS[2])
    else
      for i = 3, #ARGV do redis.call('RPUSH', KEYS[2], ARGV[i]) end
    end
    return 1`],
  // KEYS room, journal, snap, owned; ARGV node, pin
  roomClose: [4, `
    if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
    redis.call('DEL', KEYS[1], KEYS[2], KEYS[3])
    redis.call('SREM', KEYS[4], ARGV[2])
    return 1`],
  // KEYS seats; ARGV id, pin
  seatDrop: [1, `
    if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then redis.call('HDEL', KEYS[1], ARGV[1]) end
    return 1`],
  // KEYS room, owned by the old node, owned by me, snap, journal, old node's lease; ARGV old, me, pin
  claim: [6, `
    if redis.call('GET', KEYS[1]) ~= ARGV[1] then return false end
    if redis.call('EXISTS', KEYS[6]) == 1 then return false end
    redis.call('SET', KEYS[1], ARGV[2])
    redis.call('SREM', KEYS[2], ARGV[3])
    redis.call('SADD', KEYS[3], ARGV[3])
    return {redis.call('GET', KEYS[4]) or '', redis.call('LRANGE', KEYS[5], 0, -1)}`],
  // KEYS nodes, owned, lease; ARGV node
  forget: [3, `
    if redis.call('EXISTS', KEYS[3]) == 0 and redis.call('SCARD', KEYS[2]) == 0 then
      redis.call('SREM', KEYS[1], ARGV[1])
    end
    return 1`],
};

// The address without its password, for the log.
function shown(url) {
  return url.replace(/\/\/([^@/]*)@/, '//***@');
}

function connect(url, log, name) {
  const client = new Redis(url, {
    maxRetriesPerRequest: null, // while Redis is away, commands wait for it
    retryStrategy: (n) => Math.min(50 * n, 1000),
    lazyConnect: true,
  });
  let lost = false;
  client.on('error', (err) => {
    if (!lost) log.error(`redis (${name}): ${err.message}; changes wait until it is back`);
    lost = true;
  });
  client.on('close', () => {
    if (!lost && client.status !== 'end') log.error(`redis (${name}): connection lost; changes wait until it is back`);
    lost = client.status !== 'end';
  });
  client.on('ready', () => {
    if (lost) log.info(`redis (${name}): back`);
    lost = false;
  });
  for (const [name2, [keys, lua]] of Object.entries(SCRIPTS)) client.defineCommand(name2, { numberOfKeys: keys, lua });
  return client;
}

// The journal of the rooms this node owns, in Redis. Same contract as Store: changes of one
// turn go out in one round trip, and whenDurable() holds announcements until Redis has them.
class RedisStore {
  constructor(cluster, log) {
    this.cluster = cluster;
    this.log = log;
    this.seq = 0;
    this.durable = 0;
    this.pending = [];
    this.waiting = [];
    this.flushScheduled = false;
    this.since = new Map(); // pin -> lines since its snapshot
    this.roomOf = () => null;
    this.onLost = () => {};
  }

  load() { return { rooms: [], changes: [] }; } // rooms come to a node by creation or takeover
  markSnapshotDamaged() {}
  markJournalDamaged() {}
  snapshot() { return ''; }
  setRoomLookup(fn) { this.roomOf = fn; }
  close() {}

  // Everything appended is in Redis (or given up on): before the node stops.
  drain() {
    if (this.flushScheduled) this.flush();
    if (this.durable >= this.seq) return Promise.resolve();
    // Not forever: with Redis away, what is not written by then is lost with this node.
    return Promise.race([new Promise((resolve) => this.whenDurable(resolve)), new Promise((r) => setTimeout(r, 1500).unref())]);
  }

  append(change) {
    const entry = { seq: this.seq + 1, ...change };
    this.seq = entry.seq;
    const room = this.roomOf(change.room);
    // Who sits in a closing room is only known before the change applies.
    const seats = change.op === 'close' && room ? room.seats.filter((s) => !s.bot).map((s) => s.id) : null;
    this.pending.push({ entry, line: JSON.stringify(entry), seats });
    if (!this.flushScheduled) {
      this.flushScheduled = true;
      setImmediate(() => this.flush());
    }
    return entry;
  }

  whenDurable(fn) {
    return whenDurable(this, fn);
  }

  release() {
    releaseDurable(this);
  }

  flush() {
    this.flushScheduled = false;
    if (!this.pending.length) return;
    const batch = this.pending;
    this.pending = [];
    const upTo = this.seq;
    const c = this.cluster;
    const me = c.id;
    const p = c.cmd.pipeline();
    const writes = []; // [pin, index in the pipeline]
    let n = 0;
    const lines = new Map();
    const writeRoom = (pin) => {
      const list = lines.get(pin);
      if (!list) return;
      lines.delete(pin);
      const count = (this.since.get(pin) || 0) + list.length;
      const room = this.roomOf(pin);
      if (room && count >= SNAPSHOT_EVERY) {
        p.roomWrite(K.room(pin), K.journal(pin), K.snap(pin), me, JSON.stringify(room));
        this.since.set(pin, 0);
      } else {
        p.roomWrite(K.room(pin), K.journal(pin), K.snap(pin), me, '', ...list);
        this.since.set(pin, count);
      }
      writes.push([pin, n++]);
    };
    for (const { entry, line, seats } of batch) {
      const pin = entry.room;
      if (entry.op === 'close') {
        lines.delete(pin);
        this.since.delete(pin);
        p.roomClose(K.room(pin), K.journal(pin), K.snap(pin), K.owned(me), me, pin);
        n++;
        for (const id of seats || []) { p.seatDrop(K.seats, id, pin); n++; }
        continue;
      }
      if (!lines.has(pin)) lines.set(pin, []);
      lines.get(pin).push(line);
      if (entry.op === 'create') { p.hset(K.seats, entry.host, pin); n++; }
      if (entry.op === 'join' && !entry.bot) { p.hset(K.seats, entry.id, pin); n++; }
      if (entry.op === 'leave') { p.seatDrop(K.seats, entry.id, pin); n++; }
    }
    for (const pin of [...lines.keys()]) writeRoom(pin);
    p.exec().then((results) => {
      for (const [pin, i] of writes) {
        const [err, ok] = results[i];
        if (err) this.log.error(`store: room ${pin} could not be written (${err.message})`);
        else if (ok === 0) this.onLost(pin);
      }
      return c.healthy();
    }).catch((err) => {
      this.log.error(`store: writing to redis failed (${err.message}); changes up to ${upTo} are in memory only`);
    }).then(() => {
      if (upTo > this.durable) this.durable = upTo;
      this.release();
    });
  }
}

class Cluster {
  constructor(settings, log) {
    this.settings = settings;
    this.log = log;
    this.id = `${process.pid.toString(36)}-${crypto.randomBytes(4).toString('hex')}`;
    this.lease = settings.lease;
    this.pins = [];
    this.refilling = null;
    this.requests = new Map(); // request id -> {resolve, timer}
    this.handlers = {};
    this.timers = [];
  }

  async start() {
    const url = this.settings.redis;
    this.cmd = connect(url, this.log, 'commands');
    this.sub = connect(url, this.log, 'inbox');
    this.pub = connect(url, this.log, 'broadcasts out');
    this.adapterSub = connect(url, this.log, 'broadcasts in');
    await Promise.all([this.cmd, this.sub, this.pub, this.adapterSub].map((c) => c.connect()));
    this.sub.on('message', (channel, text) => this.onMessage(text));
    await this.sub.subscribe(K.inbox(this.id), K.all);
    await this.renew();
    await this.cmd.sadd(K.nodes, this.id);
    await this.refillPins();
    this.timers.push(setInterval(() => this.renew().catch(() => {}), Math.max(100, Math.floor(this.lease / 3))));
    this.timers.push(setInterval(() => this.scan().catch((err) => this.log.error(`cluster: scan failed: ${err.message}`)), Math.max(200, Math.floor(this.lease / 2))));
    this.log.info(`cluster: node ${this.id} on redis ${shown(url)}, lease ${this.lease} ms`);
  }

  // Every connection ready: what waits for durability also waits for the broadcasts to flow.
  healthy() {
    const all = [this.cmd, this.sub, this.pub, this.adapterSub];
    if (all.every((c) => c.status === 'ready')) return Promise.resolve();
    return new Promise((resolve) => {
      const check = () => {
        if (all.every((c) => c.status === 'ready' || c.status === 'end')) {
          clearInterval(t);
          resolve();
        }
      };
      const t = setInterval(check, 50);
    });
  }

  async renew() {
    const before = await this.cmd.set(K.node(this.id), '1', 'PX', this.lease, 'GET');
    if (before === null && this.renewedOnce) {
      this.log.error('cluster: this node\'s lease had run out; checking which rooms are still ours');
      if (this.handlers.leaseLapsed) this.handlers.leaseLapsed();
    }
    this.renewedOnce = true;
  }

  // A PIN of this node's own, claimed in advance so that creating a room needs no round trip.
  takePin() {
    if (this.reserved) {
      const pin = this.reserved;
      this.reserved = null;
      return pin;
    }
    const pin = this.pins.shift();
    if (this.pins.length < PIN_POOL / 2) this.refillPins().catch(() => {});
    return pin;
  }

  // A PIN out of the pool, for the room about to be made; waits for one when it is empty.
  async reservePin() {
    while (this.pins.length === 0) await this.refillPins();
    const pin = this.pins.shift();
    if (this.pins.length < PIN_POOL / 2) this.refillPins().catch(() => {});
    return pin;
  }

  refillPins() {
    if (!this.refilling) {
      this.refilling = (async () => {
        while (this.pins.length < PIN_POOL) {
          let pin = '';
          for (let i = 0; i < 6; i++) pin += PIN_ALPHABET[crypto.randomInt(PIN_ALPHABET.length)];
          const ok = await this.cmd.set(K.room(pin), this.id, 'NX');
          if (ok) {
            await this.cmd.sadd(K.owned(this.id), pin);
            this.pins.push(pin);
          }
        }
      })().finally(() => { this.refilling = null; });
    }
    return this.refilling;
  }

  owner(pin) { return this.cmd.get(K.room(pin)); }
  seatOf(id) { return this.cmd.hget(K.seats, id); }
  async alive(node) { return (await this.cmd.exists(K.node(node))) === 1; }
  ownedBy(node) { return this.cmd.smembers(K.owned(node)); }

  // The room's stored form if this node now owns it; null when another got there first.
  async claim(pin, from) {
    const got = await this.cmd.claim(K.room(pin), K.owned(from), K.owned(this.id), K.snap(pin), K.journal(pin), K.node(from), from, this.id, pin);
    if (!got) return null;
    return { snap: got[0], lines: got[1] };
  }

  // Forgets a room that could not be rebuilt, so its PIN and seats are free again.
  async discard(pin, seats) {
    await this.cmd.roomClose(K.room(pin), K.journal(pin), K.snap(pin), K.owned(this.id), this.id, pin);
    for (const id of seats) await this.cmd.seatDrop(K.seats, id, pin);
  }

  // Takes over the rooms of nodes whose lease ran out.
  async scan() {
    const nodes = await this.cmd.smembers(K.nodes);
    for (const node of nodes) {
      if (node === this.id || (await this.alive(node))) continue;
      for (const pin of await this.ownedBy(node)) {
        if (this.handlers.takeOver) await this.handlers.takeOver(pin, node);
      }
      await this.cmd.forget(K.nodes, K.owned(node), K.node(node), node);
    }
  }

  publish(node, msg) {
    return this.cmd.publish(node === '*' ? K.all : K.inbox(node), JSON.stringify(msg));
  }

  // Sends msg to node and waits for its answer.
  request(node, msg, timeout) {
    const req = `${this.id}:${crypto.randomBytes(6).toString('hex')}`;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.requests.delete(req);
        reject(new Error(`node ${node} did not answer`));
      }, timeout);
      this.requests.set(req, { resolve, timer });
      this.publish(node, { ...msg, req, from: this.id }).catch((err) => {
        clearTimeout(timer);
        this.requests.delete(req);
        reject(err);
      });
    });
  }

  onMessage(text) {
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      return this.log.warn('cluster: an unreadable message between nodes was dropped');
    }
    if (!msg || typeof msg !== 'object') return undefined;
    if (msg.kind === 'answer') {
      const r = this.requests.get(msg.req);
      if (r) {
        clearTimeout(r.timer);
        this.requests.delete(msg.req);
        r.resolve(msg);
      }
      return undefined;
    }
    const handler = typeof msg.kind === 'string' && Object.hasOwn(this.handlers, msg.kind) ? this.handlers[msg.kind] : null;
    if (!handler) return undefined;
    Promise.resolve()
      .then(() => handler(msg))
      .catch((err) => this.log.error(`cluster: ${msg.kind} from ${msg.from} failed: ${err.stack || err}`))
      .then((result) => {
        // The handler's answer goes back when it has one, e.g. {stale: true}.
        if (msg.req) return this.publish(msg.from, { kind: 'answer', req: msg.req, ...(result && typeof result === 'object' && result.stale ? { stale: true } : {}) });
        return undefined;
      })
      .catch(() => {});
    return undefined;
  }

  // Leaves at once: the lease goes, so other nodes take the rooms over without waiting.
  async stop() {
    for (const t of this.timers) clearInterval(t);
    // Redis may be away: then the lease runs out by itself.
    const bounded = (p) => Promise.race([p, new Promise((r) => setTimeout(r, 1000).unref())]).catch(() => {});
    await bounded(this.cmd.del(K.node(this.id)).then(() => this.publish('*', { kind: 'gone', from: this.id })));
    for (const c of [this.sub, this.pub, this.adapterSub, this.cmd]) c.disconnect();
  }
}

// Routes each player's events to the node that owns their room, and takes rooms over.
class Router {
  constructor({ cluster, game, log, dropTransport }) {
    this.cluster = cluster;
    this.game = game;
    this.log = log;
    this.dropTransport = dropTransport;
    this.latestConn = new Map(); // player id -> the connection its newest event came from
    this.owners = new Map(); // pin -> {node, at}: owners looked up lately
    this.seats = new Map(); // player id -> PIN, for players connected here; the owner says when it is stale
    cluster.handlers.event = (msg) => this.onForwarded(msg);
    cluster.handlers.drop = (msg) => this.dropHere(msg);
    cluster.handlers.takeOver = (pin, from) => this.takeOver(pin, from);
    cluster.handlers.leaseLapsed = () => this.checkOwnership();
    // A node that stopped gave its lease up: its rooms need not wait for the next scan.
    cluster.handlers.gone = (msg) => (msg.from !== cluster.id ? cluster.scan() : undefined);
  }

  local(pin) { return this.game.state.rooms.has(pin); }

  dropHere(msg) {
    for (const id of Array.isArray(msg.ids) ? msg.ids : []) this.dropTransport(String(id), msg.except);
  }

  // The PIN of a player's seat, remembered until the owner says the seat is gone.
  async seatOf(id, fresh = false) {
    if (!fresh && this.seats.has(id)) return this.seats.get(id);
    const pin = await this.cluster.seatOf(id);
    if (pin) this.seats.set(id, pin);
    else this.seats.delete(id);
    if (this.seats.size > 100000) this.seats.clear();
    return pin;
  }

  // An event from a socket on this node. Events of one socket are handled one after another.
  // isOpen tells whether the socket is still there: a closed one's events are not sent on.
  // hostChanged: what the socket's client said it takes, for the owner's host hand-over.
  async route(id, conn, event, payload, isOpen = () => true, hostChanged = undefined) {
    if (!isOpen()) return undefined;
    // Events that move the seat: look it up afresh, before and after.
    const moves = event === 'createBattle' || event === 'joinBattle' || event === 'leaveBattle';
    if (moves) this.seats.delete(id);
    try {
      return await this.routeOnce(id, conn, event, payload, isOpen, hostChanged);
    } finally {
      if (moves) this.seats.delete(id);
    }
  }

  async routeOnce(id, conn, event, payload, isOpen, hostChanged) {
    const game = this.game;
    const toOwner = (pin, ev, pl) => this.toOwner(pin, id, conn, ev, pl, isOpen, hostChanged);
    const here = game.roomOf(id);
    if (event === 'createBattle') {
      if (!here) {
        const pin = await this.seatOf(id);
        if (pin && !this.local(pin)) await toOwner(pin, 'leaveBattle');
      }
      const pin = await this.cluster.reservePin();
      this.cluster.reserved = pin; // taken by the create below, in this same turn
      try {
        return this.handleHere(id, conn, event, payload);
      } finally {
        if (this.cluster.reserved === pin) {
          // Refused (a bad payload): the PIN goes back.
          this.cluster.reserved = null;
          this.cluster.pins.push(pin);
        }
      }
    }
    let pin;
    if (event === 'joinBattle' && payload && typeof payload === 'object' && typeof payload.room_code === 'string') {
      pin = payload.room_code.trim().toUpperCase();
      if (!/^[A-Z0-9]{1,16}$/.test(pin) || this.local(pin)) return this.handleHere(id, conn, event, payload);
      const current = here ? here.pin : await this.seatOf(id);
      if (current && current !== pin) {
        if (this.local(current)) this.handleHere(id, conn, 'leaveBattle');
        else await toOwner(current, 'leaveBattle');
      }
    } else {
      if (here) return this.handleHere(id, conn, event, payload);
      pin = await this.seatOf(id);
    }
    if (!pin || this.local(pin)) return this.handleHere(id, conn, event, payload);
    const answer = await toOwner(pin, event, payload);
    if (answer && answer.stale && event !== 'joinBattle') {
      // The seat moved or went since it was looked up: once more with what Redis says now.
      const now = await this.seatOf(id, true);
      if (!now || this.local(now)) return this.handleHere(id, conn, event, payload);
      if (now !== pin) return toOwner(now, event, payload);
      return this.handleHere(id, conn, event, payload); // nobody seats it: answered here
    }
    return undefined;
  }

  handleHere(id, conn, event, payload) {
    if (event === '__disconnect') return this.disconnectedHere(id, conn, payload);
    if (conn) this.latestConn.set(id, conn);
    return this.game.handle(id, event, payload);
  }

  // A transport loss counts only if no newer connection of the same player has spoken since.
  disconnectedHere(id, conn, reason) {
    const latest = this.latestConn.get(id);
    if (latest && latest !== conn) return undefined;
    this.latestConn.delete(id);
    return this.game.onDisconnect(id, reason);
  }

  // A newer connection of a player seated here: the older one's loss is not news.
  connected(id, conn) {
    if (this.game.roomOf(id)) this.latestConn.set(id, conn);
  }

  async disconnected(id, conn, reason) {
    if (this.game.roomOf(id)) return this.disconnectedHere(id, conn, reason);
    const pin = await this.seatOf(id, true);
    this.seats.delete(id);
    if (pin && !this.local(pin)) return this.toOwner(pin, id, conn, '__disconnect', reason);
    return undefined;
  }

  // Hands the event to the owner; a dead owner's room is taken over first. Tries until the
  // owner's lease has had time to run out.
  async toOwner(pin, id, conn, event, payload, isOpen = () => true, hostChanged = undefined) {
    const c = this.cluster;
    const deadline = Date.now() + c.lease * 2 + 5000;
    let suspect = false; // the owner did not answer: look again before trusting it
    for (;;) {
      // A connection that closed meanwhile has a newer one, or none: its event is stale.
      if (event !== '__disconnect' && !isOpen()) return undefined;
      const owner = await this.ownerOf(pin, suspect);
      if (!owner || owner === c.id || this.local(pin)) return this.handleHere(id, conn, event, payload);
      if (suspect && !(await c.alive(owner))) {
        if (await this.takeOver(pin, owner, conn)) return this.handleHere(id, conn, event, payload);
        continue;
      }
      try {
        return await c.request(owner, { kind: 'event', id, conn, event, payload, hostChanged }, Math.min(3000, c.lease));
      } catch (err) {
        suspect = true;
        if (Date.now() > deadline) {
          this.log.error(`player=${id} ${event} for room ${pin} lost: ${err.message}`);
          return undefined;
        }
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }

  // Owners change only when a room is taken over; a short memory saves a round trip per event.
  async ownerOf(pin, fresh) {
    const known = this.owners.get(pin);
    if (!fresh && known && Date.now() - known.at < this.cluster.lease / 4) return known.node;
    const node = await this.cluster.owner(pin);
    if (node) this.owners.set(pin, { node, at: Date.now() });
    else this.owners.delete(pin);
    if (this.owners.size > 10000) this.owners.clear();
    return node;
  }

  onForwarded(msg) {
    if (typeof msg.id !== 'string' || typeof msg.event !== 'string') return undefined;
    // The sender went by a remembered seat that is not here (any more): it asks again.
    const needsSeat = !['createBattle', 'joinBattle', '__disconnect'].includes(msg.event);
    if (needsSeat && !this.game.roomOf(msg.id)) return { stale: true };
    if (typeof msg.hostChanged === 'boolean' && this.game.canHost) {
      if (msg.hostChanged) this.game.canHost.add(msg.id);
      else this.game.canHost.delete(msg.id);
    }
    return this.handleHere(msg.id, typeof msg.conn === 'string' ? msg.conn : '', msg.event, msg.payload);
  }

  // Rebuilds a room from Redis, exactly as a restart does, and sends its players round again:
  // their clients reconnect and rejoin, and land on the running question. The transports close
  // on every node before the room is back, so no loss reported later can undo a rejoin. The
  // connection whose event asked for the takeover (`except`) is about to be answered and stays.
  async takeOver(pin, from, except = '') {
    const got = await this.cluster.claim(pin, from);
    if (!got) return false;
    try {
      await this.dropEverywhere(got, pin, except);
    } catch (err) {
      this.log.warn(`cluster: room ${pin}: not every node closed its players' connections (${err.message})`);
    }
    const rooms = [];
    const changes = [];
    try {
      if (got.snap) rooms.push(JSON.parse(got.snap));
    } catch {
      this.log.error(`cluster: the snapshot of room ${pin} is unreadable`);
    }
    for (const line of got.lines) {
      try { changes.push(JSON.parse(line)); } catch { this.log.error(`cluster: a journal line of room ${pin} is damaged; left out`); }
    }
    const state = R.stateFromJSON(rooms);
    for (const r of state.rejected) this.log.error(`cluster: stored room ${r.pin} left out: ${r.why}`);
    const { dropped } = R.replay(state, changes.filter((ch) => ch && ch.room === pin));
    for (const r of dropped) this.log.error(`cluster: room ${r.pin} left out after its journal: ${r.why}`);
    const room = state.rooms.get(pin);
    const game = this.game;
    if (!room || room.seats.some((s) => game.state.seatOf.has(s.id))) {
      if (room) this.log.error(`cluster: room ${pin} holds a player seated elsewhere; left out`);
      else if (got.snap || got.lines.length) this.log.error(`cluster: room ${pin} of node ${from} could not be rebuilt`);
      await this.cluster.discard(pin, room ? room.seats.map((s) => s.id) : []);
      return false;
    }
    game.adoptRoom(room);
    this.log.info(`cluster: took over room ${pin} from node ${from} (${changes.length} journal change(s))`);
    return true;
  }

  // Closes the transports of everyone who may sit in the room, on every live node, and waits.
  async dropEverywhere(got, pin, except) {
    const ids = new Set();
    for (const text of [got.snap, ...got.lines]) {
      try {
        const x = text ? JSON.parse(text) : null;
        if (x && Array.isArray(x.seats)) for (const s of x.seats) if (s && typeof s.id === 'string' && !s.bot) ids.add(s.id);
        if (x && x.op === 'create' && typeof x.host === 'string') ids.add(x.host);
        if (x && x.op === 'join' && typeof x.id === 'string' && !x.bot) ids.add(x.id);
      } catch { /* a damaged line names nobody */ }
    }
    if (ids.size === 0) return;
    const msg = { kind: 'drop', ids: [...ids], except };
    this.dropHere(msg);
    const c = this.cluster;
    const nodes = (await c.cmd.smembers(KEYS_NODES)).filter((n) => n !== c.id);
    const live = [];
    for (const n of nodes) if (await c.alive(n)) live.push(n);
    const answers = await Promise.allSettled(live.map((n) => c.request(n, msg, 1000)));
    const failed = answers.filter((a) => a.status === 'rejected');
    if (failed.length) throw new Error(`${failed.length} of ${live.length} did not answer for room ${pin}`);
  }

  // After this node's lease lapsed: rooms another node took meanwhile are no longer ours.
  async checkOwnership() {
    for (const pin of [...this.game.state.rooms.keys()]) {
      const owner = await this.cluster.owner(pin);
      if (owner !== this.cluster.id) this.game.dropRoom(pin, `now owned by ${owner || 'nobody'}`);
    }
  }
}

module.exports = { Cluster, RedisStore, Router, shown, KEYS: K };
