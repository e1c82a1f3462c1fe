'use strict';
// The snapshot worker: keeps its own copy of the game state by applying the journal lines the
// main thread has written, and on request writes that state as the snapshot. Each room's JSON
// is kept until the room changes again, so a snapshot serialises only the rooms that changed.

const path = require('node:path');
const { parentPort, workerData } = require('node:worker_threads');
const R = require('./rooms');
const { SNAPSHOT, snapshotBody, writeAtomically } = require('./store');

const seed = JSON.parse(workerData.seed);
const state = R.stateFromJSON(seed.rooms);
const texts = new Map(); // pin -> JSON of the room as it is now
const target = path.join(workerData.dir, SNAPSHOT);

function applyLines(text) {
  for (const line of text.split('\n')) {
    if (line === '') continue;
    const c = JSON.parse(line);
    R.applyChange(state, c);
    if (typeof c.room === 'string') texts.delete(c.room);
    else texts.clear();
  }
}

function snapshot(seq) {
  const out = [];
  for (const [pin, room] of state.rooms) {
    let t = texts.get(pin);
    if (t === undefined) {
      t = JSON.stringify(room);
      texts.set(pin, t);
    }
    out.push(t);
  }
  for (const pin of texts.keys()) if (!state.rooms.has(pin)) texts.delete(pin);
  writeAtomically(target, snapshotBody(seq, out), workerData.tmpSuffix);
}

parentPort.on('message', (m) => {
  if (m.lines !== undefined) return applyLines(m.lines);
  if (m.snapshot !== undefined) {
    try {
      snapshot(m.snapshot);
      parentPort.postMessage({ snapped: m.snapshot });
    } catch (err) {
      parentPort.postMessage({ failed: err.message });
    }
  }
  return undefined;
});
