'use strict';
// A server that always starts: stored state that is valid JSON but does not add up is checked
// room by room as it is loaded; what is sound is kept, the rest is set aside with a log line.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const R = require('../src/rooms');
const { tempDir, startServer, connectPlayer, cleanup } = require('../test_support/helpers');
const { makeGame, recordingLog, halt, answer } = require('../test_support/inprocess');
const { seededRandom } = require('../test_support/seeded');

const clone = (x) => JSON.parse(JSON.stringify(x));
const profile = 'http://127.0.0.1:9/p.png';

function create(game, host, name = host) {
  game.handle(host, 'createBattle', { name, profile, lang: 'en', level: 'mild', theme: 'friends' });
  return game.roomOf(host).pin;
}
function join(game, id, pin) {
  game.handle(id, 'joinBattle', { name: id, profile, room_code: pin, lang: 'de' });
}

// Rooms in every phase, part in the snapshot and part in the journal after it, each with its
// own players. Returns the folder and the rooms as they were, by PIN.
function buildStore() {
  const dir = tempDir();
  const { game, store } = makeGame(dir, { store: { snapshotEvery: 1e6 } });
  game.restore();
  const pins = {};
  pins.lobby = create(game, 'a1');
  join(game, 'a2', pins.lobby);
  pins.voting = create(game, 'b1');
  for (const id of ['b2', 'b3']) join(game, id, pins.voting);
  game.handle('b1', 'startBattle');
  answer(game, 'b2');
  pins.results = create(game, 'c1');
  for (const id of ['c2', 'c3', 'c4']) join(game, id, pins.results);
  game.handle('c1', 'startBattle');
  store.snapshot(R.stateToJSON(game.state));

  join(game, 'a3', pins.lobby);
  answer(game, 'b3');
  for (const id of ['c1', 'c2', 'c3', 'c4']) answer(game, id);
  game.handle('c1', 'changeQuestion');
  answer(game, 'c4');
  pins.left = create(game, 'e1');
  for (const id of ['e2', 'e3', 'e4']) join(game, id, pins.left);
  game.handle('e1', 'startBattle');
  answer(game, 'e3');
  game.handle('e2', 'leaveBattle');
  const closed = create(game, 'd1');
  join(game, 'd2', closed);
  game.handle('d1', 'leaveBattle');
  store.flushNow();
  halt(game);
  store.close();
  const rooms = new Map(clone(R.stateToJSON(game.state)).map((r) => [r.pin, r]));
  return { dir, rooms, pins };
}

function copyDir(from) {
  const to = tempDir();
  for (const f of fs.readdirSync(from)) fs.copyFileSync(path.join(from, f), path.join(to, f));
  return to;
}

// Loads a folder as the server does at start; returns the rooms and the log.
function load(dir) {
  const log = recordingLog();
  const { game, store } = makeGame(dir, { log });
  game.restore();
  halt(game);
  store.close();
  return { game, log, rooms: new Map(clone(R.stateToJSON(game.state)).map((r) => [r.pin, r])) };
}

// Every room that came back can be played on: its checks pass, the payloads build, each seat
// points back at its room.
function assertPlayable(game, label) {
  const seen = new Set();
  for (const room of game.state.rooms.values()) {
    assert.equal(R.validateRoom(room), null, `${label}: room ${room.pin}`);
    R.joinedPlayers(room);
    R.computeAwards(room);
    if (room.phase === 'running') R.availPlayers(room);
    if (room.current) {
      R.questionPayload(room.current);
      R.computeResult(room);
    }
    for (const s of room.seats) {
      assert.ok(!seen.has(s.id), `${label}: ${s.id} seated twice`);
      seen.add(s.id);
      assert.equal(game.state.seatOf.get(s.id), room.pin, `${label}: seat map of ${s.id}`);
    }
  }
  assert.equal(game.state.seatOf.size, seen.size, `${label}: seat map holds no strays`);
}

const corruptFiles = (dir) => fs.readdirSync(dir).filter((f) => /\.corrupt-/.test(f));

test('inconsistent rooms in a snapshot are left out, the sound ones kept, the file set aside', () => {
  const base = buildStore();
  const cases = [
    { label: 'a seat that is null', room: 'voting', damage: (r) => { r.seats[1] = null; } },
    { label: 'a running room without its plan', room: 'voting', damage: (r) => { delete r.plan; } },
    { label: 'a running room with an empty plan', room: 'results', damage: (r) => { r.plan = []; } },
    { label: 'a question past the end of the plan', room: 'results', damage: (r) => { r.current.queNo = 99; } },
    { label: 'votes that are not a list', room: 'voting', damage: (r) => { r.current.votes = { b2: 'b1' }; } },
    { label: 'a host without a seat', room: 'lobby', damage: (r) => { r.host = 'nobody'; } },
    { label: 'a seat id that is a number', room: 'lobby', damage: (r) => { r.seats[0].id = 7; } },
    { label: 'the room itself is null', room: 'voting', nameless: true, damage: (r, rooms, i) => { rooms[i] = null; } },
    { label: 'a player seated in another room too', room: 'results', damage: (r) => { r.seats.push({ ...r.seats[1], id: 'b2' }); } },
  ];
  for (const c of cases) {
    const dir = copyDir(base.dir);
    const file = path.join(dir, 'state.json');
    const snap = JSON.parse(fs.readFileSync(file, 'utf8'));
    const i = snap.rooms.findIndex((r) => r.pin === base.pins[c.room]);
    c.damage(snap.rooms[i], snap.rooms, i);
    fs.writeFileSync(file, JSON.stringify(snap));

    const { game, log, rooms } = load(dir);
    assert.ok(!rooms.has(base.pins[c.room]), `${c.label}: the bad room is left out`);
    for (const [pin, room] of base.rooms) {
      if (pin !== base.pins[c.room]) assert.deepEqual(rooms.get(pin), room, `${c.label}: room ${pin} kept as it was`);
    }
    assertPlayable(game, c.label);
    const named = c.nameless ? 'left out' : base.pins[c.room];
    assert.ok(log.lines.some((l) => l.startsWith('ERROR') && l.includes(named)), `${c.label}: an error line names the room`);
    assert.equal(corruptFiles(dir).filter((f) => f.startsWith('state.json')).length, 1, `${c.label}: the file is kept aside`);
    const again = load(dir);
    assert.ok(!again.log.lines.some((l) => l.startsWith('ERROR')), `${c.label}: the next start is clean`);
    assert.deepEqual(again.rooms, rooms, c.label);
  }
});

// --- mutated snapshots and journals -------------------------------------------------------

const DELETE = Symbol('delete');
const VALUES = [null, 0, -1, '', 'zz', [], {}, true, 2.5, 'x'.repeat(300), DELETE, { x: 'y' }, [null]];

function allPaths(v, prefix = [], out = []) {
  if (v !== null && typeof v === 'object') {
    for (const k of Object.keys(v)) {
      out.push([...prefix, k]);
      allPaths(v[k], [...prefix, k], out);
    }
  }
  return out;
}
function setPath(obj, p, value) {
  let o = obj;
  for (const k of p.slice(0, -1)) o = o[k];
  const last = p[p.length - 1];
  if (value === DELETE) {
    if (Array.isArray(o)) o.splice(Number(last), 1);
    else delete o[last];
  } else {
    o[last] = clone(value);
  }
}
const pick = (rand, list) => list[Math.floor(rand() * list.length)];

// Damages one room of the snapshot or one line of the journal; returns the PINs it touched.
function mutate(dir, rand) {
  const touched = new Set();
  if (rand() < 0.5) {
    const file = path.join(dir, 'state.json');
    const snap = JSON.parse(fs.readFileSync(file, 'utf8'));
    const i = Math.floor(rand() * snap.rooms.length);
    touched.add(snap.rooms[i].pin);
    const p = allPaths(snap.rooms[i]);
    const value = pick(rand, VALUES);
    if (rand() < 0.05) snap.rooms[i] = value === DELETE ? null : clone(value);
    else setPath(snap.rooms[i], pick(rand, p), value);
    if (snap.rooms[i] && typeof snap.rooms[i].pin === 'string') touched.add(snap.rooms[i].pin);
    fs.writeFileSync(file, JSON.stringify(snap));
    return { touched, what: 'snapshot' };
  }
  const file = path.join(dir, 'journal.jsonl');
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const i = Math.floor(rand() * (lines.length - 1));
  const c = JSON.parse(lines[i]);
  touched.add(c.room);
  const kind = rand();
  if (kind < 0.7) {
    const p = allPaths(c).filter((x) => x[0] !== 'seq');
    setPath(c, pick(rand, p), pick(rand, VALUES));
    if (typeof c.room === 'string') touched.add(c.room);
    lines[i] = JSON.stringify(c);
  } else if (kind < 0.85) {
    lines[i] = lines[i].slice(0, Math.floor(rand() * lines[i].length));
  } else {
    lines[i] = pick(rand, ['{', 'null', '[]', '{"seq":"x"}', '\u0000\u0001garbage', '{"seq":5}']);
  }
  fs.writeFileSync(file, lines.join('\n'));
  return { touched, what: `journal line ${i + 1} (${c.op})` };
}

test('mutated snapshots and journals: the server always starts and keeps every sound room', () => {
  const base = buildStore();
  for (let seed = 1; seed <= 150; seed++) {
    const rand = seededRandom(seed);
    const dir = copyDir(base.dir);
    const { touched, what } = mutate(dir, rand);
    const label = `seed ${seed}, ${what}`;
    let loaded;
    assert.doesNotThrow(() => { loaded = load(dir); }, label);
    assertPlayable(loaded.game, label);
    for (const [pin, room] of base.rooms) {
      if (!touched.has(pin)) assert.deepEqual(loaded.rooms.get(pin), room, `${label}: room ${pin} kept as it was`);
    }
    const errors = loaded.log.lines.filter((l) => l.startsWith('ERROR'));
    if (process.env.SHOW) console.log(label, [...touched], errors.length, loaded.rooms.size, errors[0] || '');
    if (errors.length) assert.ok(corruptFiles(dir).length >= 1, `${label}: what was left out is kept aside`);
    const again = load(dir);
    assert.deepEqual(again.rooms, loaded.rooms, `${label}: the next start finds the same`);
    assert.ok(!again.log.lines.some((l) => l.startsWith('ERROR')), `${label}: and nothing to complain about`);
  }
});

test('a server with a null seat and a running room without plan on disk starts and keeps the sound room', { timeout: 60000 }, async (t) => {
  const keep = cleanup(t);
  const base = buildStore();
  const dir = copyDir(base.dir);
  const file = path.join(dir, 'state.json');
  const snap = JSON.parse(fs.readFileSync(file, 'utf8'));
  // The journal after the snapshot is gone: what is on disk is the snapshot alone.
  fs.writeFileSync(path.join(dir, 'journal.jsonl'), '');
  for (const r of snap.rooms) {
    if (r.pin === base.pins.voting) r.seats[2] = null;
    if (r.pin === base.pins.results) delete r.plan;
  }
  fs.writeFileSync(file, JSON.stringify(snap));

  const server = keep(await startServer(['--min-players', '2'], { dataDir: dir }));
  assert.ok(server.logHas(/restored 1 room/), server.log.join('\n'));
  // Errors come on the other stream: they may trail the line that says the server is up.
  const logged = async (re) => {
    for (let i = 0; i < 100 && !server.logHas(re); i++) await new Promise((r) => setTimeout(r, 50));
    return server.logHas(re);
  };
  assert.ok(await logged(new RegExp(`room ${base.pins.voting} left out`)));
  assert.ok(await logged(new RegExp(`room ${base.pins.results} left out`)));
  assert.equal(corruptFiles(dir).length, 1);
  const a1 = keep(await connectPlayer(server, 'a1'));
  a1.emit('rejoinBattle');
  assert.deepEqual(Object.keys((await a1.next('rejoinLobby')).users), ['a1', 'a2']);
  const b1 = keep(await connectPlayer(server, 'b1'));
  b1.emit('rejoinBattle');
  assert.equal((await b1.next('errorPacket')).code, 404);
  await server.restart(); // and the next start is clean
  assert.ok(server.logHas(/restored 1 room/));
});

test('the generic update change sets room and seat fields, and refuses what would break the room', () => {
  const base = buildStore();
  const { game } = load(copyDir(base.dir));
  const pin = base.pins.voting;
  const room = () => game.state.rooms.get(pin);
  const cases = [
    { label: 'a new room field', change: { set: { endsAt: 5 } }, ok: true, check: (r) => r.endsAt === 5 },
    { label: 'a seat field', change: { seat: 'b2', set: { secret: 'h1' } }, ok: true, check: (r) => R.seat(r, 'b2').secret === 'h1' },
    { label: 'the host to another seat', change: { set: { host: 'b2' } }, ok: true, check: (r) => r.host === 'b2' },
    { label: 'the host to nobody', change: { set: { host: 'nobody' } }, ok: false, check: (r) => r.host === 'b2' },
    { label: 'a seat name that is not text', change: { seat: 'b3', set: { name: 7 } }, ok: false, check: (r) => R.seat(r, 'b3').name === 'b3' },
    { label: 'the PIN', change: { set: { pin: 'ZZZZZZ' } }, ok: false, check: (r) => r.pin === pin },
    { label: 'the seats', change: { set: { seats: [] } }, ok: false, check: (r) => r.seats.length === 3 },
    { label: 'the prototype', change: { set: JSON.parse('{"__proto__": {"polluted": true}}') }, ok: false, check: () => ({}).polluted === undefined },
    { label: 'a seat nobody holds', change: { seat: 'ghost', set: { name: 'x' } }, ok: false, check: (r) => !R.seat(r, 'ghost') },
  ];
  for (const c of cases) {
    const applied = R.applyChange(game.state, { op: 'update', room: pin, ...c.change });
    assert.equal(applied, c.ok, c.label);
    assert.ok(c.check(room()), c.label);
    assert.equal(R.validateRoom(room()), null, `${c.label}: the room still adds up`);
  }
  // Journaled like any other change, so a restart brings it back.
  game.commit({ op: 'update', room: pin, set: { endsAt: 9 } });
  game.store.flushNow();
  game.store.close();
  assert.equal(load(game.store.dir).rooms.get(pin).endsAt, 9);
});
