'use strict';
// Game state as plain data, changed only through applyChange(). Every change is journalled
// before it is applied, and replaying the journal through the same function rebuilds the
// state after a restart, so live play and recovery can never disagree.

function emptyState() {
  return { rooms: new Map(), seatOf: new Map() }; // seatOf: player id -> room PIN
}

// A seat bound to a device holds the hash of that device's seat secret, never the secret.
function withSeatHash(s, seatHash) {
  if (typeof seatHash === 'string' && seatHash) s.seatHash = seatHash;
  return s;
}

function seat(room, id) {
  return room.seats.find((s) => s.id === id) || null;
}

// Applies one change; returns false (changing nothing) when it does not fit the state, which
// only happens when replaying a journal that outlived a damaged snapshot.
function applyChange(state, c) {
  const room = state.rooms.get(c.room);
  switch (c.op) {
    case 'create': {
      if (room || state.seatOf.has(c.host)) return false;
      state.rooms.set(c.room, {
        pin: c.room,
        host: c.host,
        level: c.level,
        theme: c.theme,
        createdAt: c.at,
        phase: 'lobby',
        botsWanted: c.botsWanted || 0,
        botsAdded: 0,
        seats: [withSeatHash({ id: c.host, name: c.name, profile: c.profile, lang: c.lang, bot: false }, c.seatHash)],
        removed: [], // player ids the host removed; they cannot come back
        totalQuestions: 0,
        timeLimit: 0,
        plan: [],
        current: null,
        history: [],
      });
      state.seatOf.set(c.host, c.room);
      return true;
    }
    case 'join': {
      if (!room || room.phase !== 'lobby' || state.seatOf.has(c.id)) return false;
      room.seats.push(withSeatHash({ id: c.id, name: c.name, profile: c.profile, lang: c.lang, bot: Boolean(c.bot) }, c.seatHash));
      if (c.bot) room.botsAdded += 1;
      state.seatOf.set(c.id, c.room);
      return true;
    }
    case 'leave': {
      // Once the game is over the host may go too: nobody is left to hand the room to.
      if (!room || !seat(room, c.id) || (c.id === room.host && room.phase !== 'finished')) return false;
      room.seats = room.seats.filter((s) => s.id !== c.id);
      state.seatOf.delete(c.id);
      const cur = room.current;
      if (cur && !cur.result && cur.type !== 3) {
        // Votes for someone who is gone have nobody to show them on.
        cur.votes = cur.votes.filter((v) => v.votedTo !== c.id);
      }
      return true;
    }
    case 'kick': {
      if (!room || room.phase !== 'lobby' || !seat(room, c.id) || c.id === room.host) return false;
      room.seats = room.seats.filter((s) => s.id !== c.id);
      state.seatOf.delete(c.id);
      room.removed = (room.removed || []).concat(c.id);
      return true;
    }
    case 'host': {
      // The host role moves to another seated player; `from` guards against a stale line.
      if (!room || !seat(room, c.id) || (c.from !== undefined && room.host !== c.from)) return false;
      room.host = c.id;
      return true;
    }
    case 'close': {
      if (!room) return false;
      for (const s of room.seats) state.seatOf.delete(s.id);
      state.rooms.delete(c.room);
      return true;
    }
    case 'start': {
      if (!room || room.phase !== 'lobby') return false;
      room.phase = 'running';
      room.totalQuestions = c.plan.length;
      room.timeLimit = c.timeLimit;
      room.plan = c.plan;
      room.startedAt = c.at;
      return true;
    }
    case 'ask': {
      if (!room || room.phase !== 'running') return false;
      room.current = {
        queNo: c.queNo,
        id: c.id,
        type: c.type,
        que: c.que,
        players: c.players,
        candidates: c.candidates || [],
        startedAt: c.startedAt,
        votes: [],
        result: null,
      };
      return true;
    }
    case 'finish': {
      // The awards are kept so a player who comes back within the grace period gets the same.
      if (!room || room.phase !== 'running') return false;
      room.phase = 'finished';
      room.awards = c.awards;
      room.finishedAt = c.at;
      return true;
    }
    case 'vote': {
      const cur = room && room.current;
      if (!cur || cur.result || cur.queNo !== c.queNo || cur.votes.some((v) => v.userId === c.userId)) return false;
      cur.votes.push({ userId: c.userId, votedTo: c.votedTo, location: c.location });
      return true;
    }
    case 'result': {
      const cur = room && room.current;
      if (!cur || cur.result || cur.queNo !== c.queNo) return false;
      cur.result = c.result;
      room.history.push({
        queNo: cur.queNo,
        que: cur.que,
        type: cur.type,
        totalVotes: c.result.totalVotes,
        counts: c.result.users.map((u) => [u.id, u.voteCount]),
      });
      return true;
    }
    case 'update': {
      // A generic room change for fields that need no rule of their own: `set` is merged into
      // the room, or into the seat `seat` when given. The result is checked like a loaded room.
      if (!room || !isPlainObject(c.set)) return false;
      const target = c.seat === undefined ? room : seat(room, c.seat);
      if (!target) return false;
      const keys = Object.keys(c.set);
      if (keys.some((k) => FIXED_KEYS.has(k))) return false;
      const before = keys.map((k) => [k, Object.prototype.hasOwnProperty.call(target, k), target[k]]);
      for (const k of keys) target[k] = c.set[k];
      if (validateRoom(room) === null) return true;
      for (const [k, had, v] of before) if (had) target[k] = v; else delete target[k];
      return false;
    }
    default:
      return false;
  }
}

// Keys no generic update may touch: identity, and what the own ops keep consistent.
const FIXED_KEYS = new Set(['__proto__', 'constructor', 'prototype', 'pin', 'id', 'seats', 'phase', 'current', 'plan', 'history']);

// --- checks for what comes back from disk or another node --------------------------------

const ID = /^[A-Za-z0-9_-]{1,160}$/;
const PIN = /^[A-Za-z0-9]{1,16}$/;

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}
const isText = (v) => typeof v === 'string';
const isCount = (v) => Number.isInteger(v) && v >= 0;
const isTime = (v) => typeof v === 'number' && Number.isFinite(v);
const isType = (v) => v === 1 || v === 2 || v === 3;

function isTexts(v) {
  return isPlainObject(v) && Object.values(v).every(isText);
}

function isLocation(v) {
  return v === null || (isPlainObject(v) && isTime(v.x) && isTime(v.y));
}

function isPerson(p) {
  return isPlainObject(p) && isText(p.id) && ID.test(p.id) && isText(p.name) && isText(p.profile);
}

function isAward(a) {
  return isPlainObject(a) && isTexts(a.que) && isText(a.userId) && isCount(a.totalVotes) && isCount(a.userVotes)
    && Number.isInteger(a.position) && a.position >= 1;
}

const SEAT_HASH = /^[0-9a-f]{64}$/;
const isSeatHash = (v) => v === undefined || (isText(v) && SEAT_HASH.test(v));

function planProblem(plan) {
  if (!Array.isArray(plan) || plan.length === 0) return 'no plan';
  for (const q of plan) if (!isPlainObject(q) || !isType(q.type) || !isTexts(q.que)) return 'a planned question is malformed';
  return null;
}

function currentProblem(room) {
  const cur = room.current;
  if (!isPlainObject(cur)) return 'current question is malformed';
  if (!Number.isInteger(cur.queNo) || cur.queNo < 1 || cur.queNo > room.plan.length) return 'current question number is outside the plan';
  if (!isType(cur.type) || !isTexts(cur.que) || !isTime(cur.startedAt)) return 'current question is malformed';
  if (!Array.isArray(cur.players) || !cur.players.every(isText)) return 'current players are malformed';
  if (cur.candidates !== undefined && (!Array.isArray(cur.candidates) || !cur.candidates.every(isPerson))) return 'battle candidates are malformed';
  if (cur.type === 3 && (cur.players.length !== 2 || !Array.isArray(cur.candidates) || cur.candidates.length !== 2)) return 'a battle without its pair';
  if (!Array.isArray(cur.votes)) return 'votes are malformed';
  const voters = new Set();
  for (const v of cur.votes) {
    if (!isPlainObject(v) || !isText(v.userId) || !isText(v.votedTo) || !isLocation(v.location)) return 'a vote is malformed';
    if (voters.has(v.userId)) return 'a player voted twice';
    voters.add(v.userId);
  }
  const r = cur.result;
  if (r !== null && r !== undefined) {
    if (!isPlainObject(r) || !isText(r.winner) || !isCount(r.totalVotes) || !Array.isArray(r.users)) return 'result is malformed';
    for (const u of r.users) if (!isPlainObject(u) || !isText(u.id) || !Array.isArray(u.votes) || !isCount(u.voteCount)) return 'result is malformed';
  }
  return null;
}

// Why a room as stored cannot be played on, or null when it can. Fields this check does not
// know are left alone, so a newer writer's additions pass.
function validateRoom(room) {
  if (!isPlainObject(room)) return 'not an object';
  if (!isText(room.pin) || !PIN.test(room.pin)) return 'no valid PIN';
  if (!Array.isArray(room.seats) || room.seats.length === 0) return 'no seats';
  const ids = new Set();
  for (const s of room.seats) {
    if (!isPerson(s) || !isText(s.lang) || typeof s.bot !== 'boolean' || !isSeatHash(s.seatHash)) return 'a seat is malformed';
    if (ids.has(s.id)) return `seat ${s.id} is taken twice`;
    ids.add(s.id);
  }
  if (room.phase === 'finished') {
    // Kept only for rejoins until its grace ends; the host may have gone already.
    if (!Array.isArray(room.awards) || !room.awards.every(isAward)) return 'a finished game without its awards';
    if (!isTime(room.finishedAt)) return 'a finished game without its end time';
    return null;
  }
  const host = room.seats.find((s) => s.id === room.host);
  if (!host || host.bot) return 'the host has no seat';
  if (!isText(room.level) || !isText(room.theme)) return 'level or theme missing';
  if (!isCount(room.botsWanted) || !isCount(room.botsAdded)) return 'bot counts are malformed';
  if (!Array.isArray(room.plan) || !Array.isArray(room.history)) return 'plan or history is malformed';
  for (const h of room.history) {
    if (!isPlainObject(h) || !Number.isInteger(h.queNo) || !isTexts(h.que) || !isCount(h.totalVotes) || !Array.isArray(h.counts)) return 'history is malformed';
    for (const c of h.counts) if (!Array.isArray(c) || c.length !== 2 || !isText(c[0]) || !isCount(c[1])) return 'history is malformed';
  }
  if (room.phase === 'lobby') {
    if (room.current !== null && room.current !== undefined) return 'a lobby with a question';
    return null;
  }
  if (room.phase !== 'running') return 'unknown phase';
  const plan = planProblem(room.plan);
  if (plan) return `a running game with ${plan}`;
  if (room.totalQuestions !== room.plan.length || !isTime(room.timeLimit) || room.timeLimit <= 0) return 'game settings are malformed';
  if (room.current === null || room.current === undefined) return null; // the first question is asked again
  return currentProblem(room);
}

// Why a journal line cannot be applied, or null. Only the shape: whether it fits the state is
// applyChange's question. Ops this check does not know are left to applyChange.
const CHANGE_SHAPES = {
  create: (c) => isText(c.host) && ID.test(c.host) && isText(c.name) && isText(c.profile) && isText(c.lang)
    && isText(c.level) && isText(c.theme) && (c.botsWanted === undefined || isCount(c.botsWanted)) && isSeatHash(c.seatHash),
  join: (c) => isText(c.id) && ID.test(c.id) && isText(c.name) && isText(c.profile) && isText(c.lang) && isSeatHash(c.seatHash),
  leave: (c) => isText(c.id),
  kick: (c) => isText(c.id),
  host: (c) => isText(c.id) && (c.from === undefined || isText(c.from)),
  close: () => true,
  finish: (c) => Array.isArray(c.awards) && c.awards.every(isAward) && isTime(c.at),
  start: (c) => planProblem(c.plan) === null && isTime(c.timeLimit) && c.timeLimit > 0,
  ask: (c) => Number.isInteger(c.queNo) && c.queNo >= 1 && isType(c.type) && isTexts(c.que) && isTime(c.startedAt)
    && Array.isArray(c.players) && c.players.every(isText)
    && (c.candidates === undefined || (Array.isArray(c.candidates) && c.candidates.every(isPerson))),
  vote: (c) => Number.isInteger(c.queNo) && isText(c.userId) && isText(c.votedTo) && isLocation(c.location),
  result: (c) => Number.isInteger(c.queNo) && isPlainObject(c.result) && isText(c.result.winner)
    && isCount(c.result.totalVotes) && Array.isArray(c.result.users)
    && c.result.users.every((u) => isPlainObject(u) && isText(u.id) && Array.isArray(u.votes) && isCount(u.voteCount)),
  update: (c) => isPlainObject(c.set) && (c.seat === undefined || isText(c.seat)),
};

function validateChange(c) {
  if (!isPlainObject(c) || !Number.isInteger(c.seq) || !isText(c.op)) return 'not a change';
  if (!isText(c.room) || !PIN.test(c.room)) return 'no valid room';
  const shape = Object.prototype.hasOwnProperty.call(CHANGE_SHAPES, c.op) ? CHANGE_SHAPES[c.op] : null;
  if (shape && !shape(c)) return `a malformed ${c.op}`;
  return null;
}

function stateToJSON(state) {
  return [...state.rooms.values()];
}

// Rebuilds the state from stored rooms, room by room: a room that fails its checks, or whose
// seat another room already holds, is left out and reported in `rejected` ({pin, why}).
function stateFromJSON(rooms) {
  const state = emptyState();
  const rejected = [];
  for (const room of Array.isArray(rooms) ? rooms : []) {
    const pin = isPlainObject(room) && isText(room.pin) ? room.pin.slice(0, 16) : '?';
    let why = validateRoom(room);
    if (!why && state.rooms.has(room.pin)) why = 'the PIN is there twice';
    if (!why) {
      const taken = room.seats.find((s) => state.seatOf.has(s.id));
      if (taken) why = `player ${taken.id} is seated in room ${state.seatOf.get(taken.id)} too`;
    }
    if (why) {
      rejected.push({ pin, why });
      continue;
    }
    if (room.current && room.current.candidates === undefined) room.current.candidates = [];
    if (room.current && room.current.result === undefined) room.current.result = null;
    state.rooms.set(room.pin, room);
    for (const s of room.seats) state.seatOf.set(s.id, room.pin);
  }
  state.rejected = rejected;
  return state;
}

// Applies journal lines to a loaded state: a line whose shape is wrong is left out (and
// counted in `malformed`), one that does not fit the state changes nothing (`skipped`). A room
// a line left unplayable is dropped whole rather than kept half-changed.
function replay(state, changes) {
  let malformed = 0;
  let skipped = 0;
  const touched = new Set();
  for (const c of changes) {
    if (validateChange(c)) {
      malformed += 1;
      continue;
    }
    touched.add(c.room);
    try {
      if (!applyChange(state, c)) skipped += 1;
    } catch {
      malformed += 1;
    }
  }
  const dropped = [];
  for (const pin of touched) {
    const room = state.rooms.get(pin);
    if (!room) continue;
    const why = validateRoom(room);
    if (!why) continue;
    for (const s of room.seats || []) if (state.seatOf.get(s && s.id) === pin) state.seatOf.delete(s.id);
    state.rooms.delete(pin);
    dropped.push({ pin, why });
  }
  return { malformed, skipped, dropped };
}

// --- payloads the client decodes -------------------------------------------------------

function playerMap(room) {
  const users = {};
  for (const s of room.seats) users[s.id] = { name: s.name, profile: s.profile };
  return users;
}

function joinedPlayers(room) {
  return { count: room.seats.length, users: playerMap(room), owner: room.host };
}

function wasRemoved(room, id) {
  return Array.isArray(room.removed) && room.removed.includes(id);
}

function availPlayers(room) {
  return {
    owner: room.host,
    totalQuestions: room.totalQuestions,
    count: room.seats.length,
    timeLimitPerQue: room.timeLimit,
    users: playerMap(room),
  };
}

function questionPayload(cur) {
  return {
    startedAt: String(cur.startedAt),
    id: cur.id,
    type: cur.type,
    queNo: cur.queNo,
    que: cur.que,
    players: cur.players.slice(),
  };
}

// The tally of the current question. A battle lists its two candidates; the other types
// list everyone seated. Sorted by votes (ties keep seat order) since the client shows rows
// in the order received. totalVotes is the sum of the listed counts, so shares add to 100.
function computeResult(room) {
  const cur = room.current;
  const listed = cur.type === 3 ? cur.candidates : room.seats.map((s) => ({ id: s.id, name: s.name, profile: s.profile }));
  const users = listed.map((p) => {
    const votes = cur.votes.filter((v) => v.votedTo === p.id).map((v) => ({ userId: v.userId, location: v.location }));
    return { id: p.id, name: p.name, profile: p.profile, votes, voteCount: votes.length };
  });
  users.sort((a, b) => b.voteCount - a.voteCount);
  const totalVotes = users.reduce((n, u) => n + u.voteCount, 0);
  const top = users.length ? users[0].voteCount : 0;
  const atTop = users.filter((u) => u.voteCount === top).length;
  return { winner: top > 0 && atTop === 1 ? users[0].id : '', totalVotes, users };
}

// Up to three awards: each player's most clearly won question (topped outright first, then
// largest share, widest lead, most votes, earliest), the players ranked by that same order.
function computeAwards(room) {
  const seated = new Set(room.seats.map((s) => s.id));
  const best = new Map();
  for (const h of room.history) {
    if (!h.totalVotes) continue;
    const counts = h.counts.map((c) => c[1]).sort((a, b) => b - a);
    for (const [id, n] of h.counts) {
      if (n <= 0 || !seated.has(id)) continue;
      const others = h.counts.filter((c) => c[0] !== id).map((c) => c[1]);
      const second = others.length ? Math.max(...others) : 0;
      const cand = {
        id, que: h.que, queNo: h.queNo, totalVotes: h.totalVotes, userVotes: n,
        topped: n === counts[0] && n > second ? 1 : 0, share: n / h.totalVotes, lead: n - second,
      };
      const prev = best.get(id);
      if (!prev || better(cand, prev)) best.set(id, cand);
    }
  }
  const ranked = [...best.values()].sort((a, b) => (better(a, b) ? -1 : better(b, a) ? 1 : 0));
  return ranked.slice(0, 3).map((c, i) => ({
    que: c.que, userId: c.id, totalVotes: c.totalVotes, userVotes: c.userVotes, position: i + 1,
  }));
}

function better(a, b) {
  if (a.topped !== b.topped) return a.topped > b.topped;
  if (a.share !== b.share) return a.share > b.share;
  if (a.lead !== b.lead) return a.lead > b.lead;
  if (a.userVotes !== b.userVotes) return a.userVotes > b.userVotes;
  return a.queNo < b.queNo;
}

module.exports = {
  emptyState, applyChange, stateToJSON, stateFromJSON, replay, validateRoom, validateChange, seat, wasRemoved,
  joinedPlayers, availPlayers, questionPayload, computeResult, computeAwards,
};
