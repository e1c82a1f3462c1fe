'use strict';
// Journal and snapshot recovery, without a server process.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Store } = require('../src/store');
const R = require('../src/rooms');
const { tempDir } = require('../test_support/helpers');

const quiet = { info() {}, warn() {}, error() {} };
const recording = () => {
  const lines = [];
  return { lines, info: (l) => lines.push(l), warn: (l) => lines.push(l), error: (l) => lines.push(l) };
};

function play(store, state, changes) {
  for (const c of changes) {
    store.append(c);
    assert.ok(R.applyChange(state, c), c.op);
  }
}

const CHANGES = [
  { op: 'create', room: 'ABCDEF', host: 'h', level: 'mild', theme: 'friends', at: 1, name: 'H', profile: '', lang: 'en' },
  { op: 'join', room: 'ABCDEF', id: 'a', name: 'A', profile: '', lang: 'en' },
  { op: 'start', room: 'ABCDEF', at: 2, timeLimit: 20000, plan: [{ id: 1, type: 1, que: { en: 'q' } }] },
  { op: 'ask', room: 'ABCDEF', queNo: 1, id: 1, type: 1, que: { en: 'q' }, players: [], startedAt: 3 },
  { op: 'vote', room: 'ABCDEF', queNo: 1, userId: 'h', votedTo: 'a', location: null },
];

function reload(dir, log = quiet) {
  const store = new Store(dir, { log });
  const { rooms, changes } = store.load();
  const state = R.stateFromJSON(rooms);
  for (const c of changes) R.applyChange(state, c);
  return { store, state };
}

test('snapshot plus journal rebuild the state; a torn last line is dropped', () => {
  const dir = tempDir();
  const store = new Store(dir, { log: quiet });
  store.load();
  const state = R.emptyState();
  play(store, state, CHANGES.slice(0, 3));
  store.snapshot(R.stateToJSON(state));
  play(store, state, CHANGES.slice(3));
  store.close();
  // A crash in the middle of the next write leaves half a line.
  fs.appendFileSync(path.join(dir, 'journal.jsonl'), '{"seq":99,"op":"vote","room":"ABC');

  const log = recording();
  const { state: back } = reload(dir, log);
  assert.deepEqual(R.stateToJSON(back), R.stateToJSON(state));
  assert.ok(log.lines.some((l) => /torn last journal line/.test(l)));
  assert.equal(back.rooms.get('ABCDEF').current.votes.length, 1);
  assert.equal(back.seatOf.get('a'), 'ABCDEF');
});

test('a crash between snapshot and journal reset replays nothing twice', () => {
  const dir = tempDir();
  const store = new Store(dir, { log: quiet });
  store.load();
  const state = R.emptyState();
  play(store, state, CHANGES);
  // Snapshot written, journal not yet emptied: put the old journal back.
  store.flushNow();
  const journal = fs.readFileSync(path.join(dir, 'journal.jsonl'));
  store.snapshot(R.stateToJSON(state));
  fs.writeFileSync(path.join(dir, 'journal.jsonl'), journal);
  const { state: back } = reload(dir);
  assert.equal(back.rooms.get('ABCDEF').current.votes.length, 1, 'the vote is not counted twice');
});

test('a damaged snapshot or journal line is set aside and the sound part is used', () => {
  const cases = [
    {
      label: 'unreadable snapshot',
      damage: (dir) => fs.writeFileSync(path.join(dir, 'state.json'), '{"version":1,"seq":'),
      file: 'state.json',
      // The snapshot held the room; the journal after it only the vote, which then fits nothing.
      rooms: 0,
    },
    {
      label: 'garbage line in the middle of the journal',
      damage: (dir) => {
        const j = path.join(dir, 'journal.jsonl');
        const lines = fs.readFileSync(j, 'utf8').split('\n');
        lines.splice(0, 0, 'not json at all');
        fs.writeFileSync(j, lines.join('\n'));
      },
      file: 'journal.jsonl',
      rooms: 1, // the snapshot's room; the sound line after the bad one still counts
      votes: 1,
    },
  ];
  for (const c of cases) {
    const dir = tempDir();
    const store = new Store(dir, { log: quiet });
    store.load();
    const state = R.emptyState();
    play(store, state, CHANGES.slice(0, 4));
    store.snapshot(R.stateToJSON(state));
    play(store, state, CHANGES.slice(4));
    store.close();
    c.damage(dir);

    const log = recording();
    const { store: s2, state: back } = reload(dir, log);
    assert.equal(back.rooms.size, c.rooms, c.label);
    if (c.rooms) assert.equal(back.rooms.get('ABCDEF').current.votes.length, c.votes, c.label);
    s2.snapshot(R.stateToJSON(back)); // as the server does right after loading
    const kept = fs.readdirSync(dir).filter((f) => f.startsWith(`${c.file}.corrupt-`));
    assert.equal(kept.length, 1, `${c.label}: the damaged file is kept aside`);
    assert.ok(log.lines.some((l) => /damaged|unreadable/.test(l)), c.label);
    // And the next start is clean.
    const again = recording();
    reload(dir, again);
    assert.ok(!again.lines.some((l) => /damaged|unreadable|torn/.test(l)), c.label);
  }
});

test('the snapshot is due by change count, and at least every four changes per room', () => {
  const store = new Store(tempDir(), { snapshotEvery: 10, log: quiet });
  store.load();
  for (let i = 0; i < 9; i++) store.append({ op: 'noop' });
  assert.equal(store.dueForSnapshot(1), false);
  store.append({ op: 'noop' });
  assert.equal(store.dueForSnapshot(1), true);
  assert.equal(store.dueForSnapshot(1000), false, 'a big state is folded less often');
  store.close();
});

const turn = () => new Promise((r) => setImmediate(r));
const journalLines = (dir) => fs.readFileSync(path.join(dir, 'journal.jsonl'), 'utf8').split('\n').filter(Boolean);

test('changes of one turn are written in one write, and what announces them waits for it', async () => {
  for (const fsync of [false, true]) {
    const dir = tempDir();
    const store = new Store(dir, { log: quiet, fsync });
    store.load();
    const order = [];
    store.whenDurable(() => order.push('before any change')); // nothing pending: at once
    for (const c of CHANGES.slice(0, 3)) store.append(c);
    store.whenDurable(() => order.push(`after 3, ${Math.min(3, journalLines(dir).length)} on disk`));
    assert.deepEqual(order, ['before any change'], `fsync=${fsync}: nothing goes out in the same turn`);
    await turn();
    store.append(CHANGES[3]);
    store.whenDurable(() => order.push(`after 4, ${journalLines(dir).length} on disk`));
    for (let i = 0; i < 400 && order.length < 3; i++) await new Promise((r) => setTimeout(r, 5));
    assert.deepEqual(order, ['before any change', 'after 3, 3 on disk', 'after 4, 4 on disk'], `fsync=${fsync}`);
    assert.equal(store.stats.batches, 2, `fsync=${fsync}: one write per turn`);
    if (fsync) assert.ok(store.stats.syncs >= 1 && store.stats.syncs <= 2);
    store.close();
  }
});

test('the snapshot worker folds the journal while play goes on; a kill at any point loses nothing written', async () => {
  for (const fsync of [false, true]) {
    const dir = tempDir();
    const store = new Store(dir, { log: quiet, fsync, snapshotEvery: 3, worker: true });
    store.load();
    const state = R.emptyState();
    store.setStateSource(() => R.stateToJSON(state));
    store.startWorker(store.snapshot([]));
    const copies = [];
    // A second room's worth of votes keeps the journal moving across several snapshots.
    const plan = Array.from({ length: 8 }, (_, i) => ({ id: i + 1, type: 1, que: { en: `q${i}` } }));
    const changes = [...CHANGES.slice(0, 2), { ...CHANGES[2], plan }, ...CHANGES.slice(3)];
    for (let i = 0; i < 6; i++) {
      changes.push({ op: 'ask', room: 'ABCDEF', queNo: i + 2, id: 1, type: 1, que: { en: 'q' }, players: [], startedAt: 3 });
      changes.push({ op: 'vote', room: 'ABCDEF', queNo: i + 2, userId: 'a', votedTo: 'h', location: null });
    }
    for (const c of changes) {
      store.append(c);
      R.applyChange(state, c);
      let announced = false;
      store.whenDurable(() => { announced = true; });
      while (!announced) await turn();
      await new Promise((r) => setTimeout(r, 3)); // lets the worker take its snapshots meanwhile
      // What a kill -9 right now would leave behind.
      const copy = tempDir();
      for (const f of fs.readdirSync(dir)) if (!f.includes('.tmp')) fs.copyFileSync(path.join(dir, f), path.join(copy, f));
      copies.push({ copy, expected: JSON.stringify(R.stateToJSON(state)) });
    }
    for (let i = 0; i < 200 && store.stats.snapshots < 3; i++) await new Promise((r) => setTimeout(r, 5));
    assert.ok(store.stats.snapshots >= 3, `fsync=${fsync}: the worker took snapshots (${store.stats.snapshots})`);
    await store.stopWorker();
    store.close();
    for (const [i, { copy, expected }] of copies.entries()) {
      const { state: back } = reload(copy);
      assert.equal(JSON.stringify(R.stateToJSON(back)), expected, `fsync=${fsync}: killed after change ${i + 1}`);
    }
    const { state: back } = reload(dir);
    assert.equal(JSON.stringify(R.stateToJSON(back)), JSON.stringify(R.stateToJSON(state)), `fsync=${fsync}: at the end`);
  }
});
