'use strict';
// Durable game state: an append-only journal (one JSON line per change) folded from time to
// time into a snapshot.
//
// Changes made in one turn of the event loop are written together, in one write, at the end
// of that turn; whatever announces them waits for it (whenDurable), so a change is always on
// disk before anyone hears of it. With `fsync` the wait also covers a flush to the disk, done
// off the event loop and shared by every change that arrived meanwhile.
//
// The snapshot is built and written by a worker thread that replays the same journal lines
// into its own copy of the state and re-serialises only the rooms that changed since its last
// snapshot. While it works the journal goes on in a fresh file; the old one is deleted once
// the snapshot that covers it is in place. Nothing on the event loop grows with the number of
// rooms.

const fs = require('node:fs');
const path = require('node:path');
const { whenDurable, releaseDurable } = require('./durable');

const SNAPSHOT = 'state.json';
const JOURNAL = 'journal.jsonl';
const PREVIOUS_JOURNAL = 'journal.prev.jsonl';
const VERSION = 1;

function stamp() {
  return new Date().toISOString().replace(/[:.]/g, '-');
}

function snapshotBody(seq, roomTexts) {
  return `{"version":${VERSION},"seq":${seq},"savedAt":${Date.now()},"rooms":[${roomTexts.join(',')}]}`;
}

// Writes a file next to its final name, syncs it and renames it over; then syncs the folder.
function writeAtomically(file, body, tmpSuffix = '.tmp') {
  const tmp = `${file}${tmpSuffix}`;
  const fd = fs.openSync(tmp, 'w', 0o600);
  try {
    fs.writeSync(fd, body);
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
  fs.renameSync(tmp, file);
  syncDir(path.dirname(file));
}

function syncDir(dir) {
  try {
    const fd = fs.openSync(dir, 'r');
    try { fs.fsyncSync(fd); } finally { fs.closeSync(fd); }
  } catch {
    // Not every file system lets a directory be synced; the rename is still atomic.
  }
}

class Store {
  // worker: build snapshots on a worker thread (the server); false builds them inline when due,
  // which tests and tools use.
  constructor(dir, { snapshotEvery = 2000, fsync = false, log, worker = false }) {
    this.dir = dir;
    this.snapshotEvery = snapshotEvery;
    this.fsync = fsync;
    this.log = log;
    this.useWorker = worker;
    this.seq = 0; // last change given a number
    this.written = 0; // last change written to the journal file
    this.durable = 0; // last change whose announcement may go out
    this.sinceSnapshot = 0;
    this.fd = null;
    this.pending = []; // lines of this turn, not yet written
    this.flushScheduled = false;
    this.waiting = []; // [{seq, fn}] announcements waiting for their changes
    this.syncing = false; // a round of fdatasync is running
    this.retiredFds = []; // journal files set aside whose lines still wait for their flush
    this.dirNeedsSync = false;
    this.worker = null;
    this.snapshotting = false; // the worker is writing a snapshot; journal.prev.jsonl is its input
    this.roomCount = () => 0;
    this.stats = { batches: 0, lines: 0, syncs: 0, snapshots: 0 };
    fs.mkdirSync(dir, { recursive: true });
  }

  get snapshotPath() { return path.join(this.dir, SNAPSHOT); }
  get journalPath() { return path.join(this.dir, JOURNAL); }
  get previousJournalPath() { return path.join(this.dir, PREVIOUS_JOURNAL); }

  // How many rooms there are, for the snapshot cadence.
  setRoomCounter(fn) {
    this.roomCount = fn;
  }

  quarantine(file, why) {
    const target = `${file}.corrupt-${stamp()}`;
    try {
      fs.renameSync(file, target);
      this.log.error(`store: ${path.basename(file)} ${why}; kept as ${path.basename(target)}`);
    } catch (err) {
      this.log.error(`store: ${path.basename(file)} ${why}; could not rename it: ${err.message}`);
    }
  }

  // Reads what is sound: {rooms, changes}. A torn last journal line (a write cut short by a
  // crash) is dropped; a damaged line is left out and its file set aside once a fresh
  // snapshot holds what was sound (markSnapshotDamaged does the same for the snapshot).
  load() {
    let rooms = [];
    let snapSeq = 0;
    this.damaged = new Set();
    if (fs.existsSync(this.snapshotPath)) {
      try {
        const snap = JSON.parse(fs.readFileSync(this.snapshotPath, 'utf8'));
        if (!snap || snap.version !== VERSION || !Number.isInteger(snap.seq) || !Array.isArray(snap.rooms)) {
          throw new Error('not a state file of this server');
        }
        rooms = snap.rooms;
        snapSeq = snap.seq;
      } catch (err) {
        this.quarantine(this.snapshotPath, `is unreadable (${err.message})`);
      }
    }
    const changes = [];
    const seen = new Set();
    let last = snapSeq;
    for (const file of [this.previousJournalPath, this.journalPath]) {
      if (!fs.existsSync(file)) continue;
      const name = path.basename(file);
      const lines = fs.readFileSync(file, 'utf8').split('\n');
      const tail = lines.pop(); // '' when the file ends with a newline
      if (tail !== '') this.log.warn(`store: dropped a torn last journal line in ${name} (${tail.length} bytes)`);
      for (let i = 0; i < lines.length; i++) {
        if (lines[i].trim() === '') continue;
        let c;
        try {
          c = JSON.parse(lines[i]);
          if (!c || typeof c !== 'object' || !Number.isInteger(c.seq) || typeof c.op !== 'string') throw new Error('not a change');
        } catch (err) {
          this.damaged.add(file);
          this.log.error(`store: ${name} line ${i + 1} is damaged (${err.message}); left out`);
          continue;
        }
        if (c.seq <= snapSeq || seen.has(c.seq)) continue;
        seen.add(c.seq);
        if (c.seq > last) last = c.seq;
        changes.push(c);
      }
    }
    this.seq = last;
    this.written = last;
    this.durable = last;
    return { rooms, changes };
  }

  // A line that parsed but could not be used counts as damage to the journal it came from.
  markJournalDamaged() {
    for (const file of [this.previousJournalPath, this.journalPath]) if (fs.existsSync(file)) this.damaged.add(file);
  }

  markSnapshotDamaged(why) {
    if (fs.existsSync(this.snapshotPath)) {
      this.quarantine(this.snapshotPath, why);
    }
  }

  // --- the journal -----------------------------------------------------------------------

  // With fsync the file's last lines may still wait for their flush: it stays open until then.
  retireJournalFd() {
    if (this.fd === null) return;
    if (this.fsync && this.durable < this.written) this.retiredFds.push(this.fd);
    else fs.closeSync(this.fd);
    this.fd = null;
  }

  openJournal() {
    if (this.fd === null) {
      this.fd = fs.openSync(this.journalPath, 'a', 0o600);
      this.dirNeedsSync = this.fsync;
    }
  }

  // Numbers one change and queues it for this turn's write. Returns the change with its
  // sequence number.
  append(change) {
    const entry = { seq: this.seq + 1, ...change };
    this.seq = entry.seq;
    this.pending.push(JSON.stringify(entry));
    this.sinceSnapshot += 1;
    if (!this.flushScheduled) {
      this.flushScheduled = true;
      setImmediate(() => this.flush());
    }
    return entry;
  }

  // Runs fn once every change appended so far may be announced; at once when they may.
  whenDurable(fn) {
    return whenDurable(this, fn);
  }

  release() {
    releaseDurable(this);
  }

  // Writes this turn's lines in one write. Without fsync they are durable against a killed
  // process at once; with it, once the flush that follows has finished.
  flush() {
    this.flushScheduled = false;
    if (this.pending.length) {
      const text = this.pending.join('\n') + '\n';
      const upTo = this.seq;
      this.pending = [];
      this.stats.batches += 1;
      this.stats.lines += text.length;
      try {
        this.openJournal();
        fs.writeSync(this.fd, text);
      } catch (err) {
        // Keep the game going in memory; the log says durability is gone until the disk is back.
        this.log.error(`store: journal write failed (${err.message}); changes up to ${upTo} are in memory only`);
      }
      this.written = upTo;
      if (this.worker) this.worker.postMessage({ lines: text });
      if (!this.fsync) this.durable = upTo;
      this.maybeSnapshot();
    }
    if (this.fsync) this.syncJournal();
    this.release();
  }

  // One round of flushes at a time, on libuv's pool; it covers everything written before it
  // began, in the current journal file and in one set aside for a snapshot meanwhile.
  syncJournal() {
    if (this.syncing || this.durable >= this.written) return;
    this.syncing = true;
    const upTo = this.written;
    const retired = this.retiredFds;
    this.retiredFds = [];
    const steps = [...retired, this.fd].filter((fd) => fd !== null).map((fd) => (next) => fs.fdatasync(fd, next));
    if (this.dirNeedsSync) {
      // A new journal file must be findable after a power cut before its lines count.
      this.dirNeedsSync = false;
      steps.push((next) => fs.open(this.dir, 'r', (err, dfd) => {
        if (err) return next();
        fs.fsync(dfd, () => fs.close(dfd, () => next()));
      }));
    }
    let failed = null;
    const run = (i) => {
      if (i < steps.length) {
        return steps[i]((err) => {
          if (err && !failed) failed = err;
          run(i + 1);
        });
      }
      this.syncing = false;
      this.stats.syncs += 1;
      if (failed) this.log.error(`store: journal flush failed (${failed.message})`);
      for (const fd of retired) fs.close(fd, () => {});
      if (upTo > this.durable) this.durable = upTo;
      this.release();
      this.syncJournal();
    };
    run(0);
  }

  // Writes everything queued at once, blocking, durable with fsync too (stop and tests).
  flushNow() {
    if (this.pending.length) {
      const text = this.pending.join('\n') + '\n';
      this.pending = [];
      this.openJournal();
      fs.writeSync(this.fd, text);
      this.written = this.seq;
      if (this.worker) this.worker.postMessage({ lines: text });
    }
    if (this.fsync) for (const fd of [...this.retiredFds, this.fd]) if (fd !== null) fs.fdatasyncSync(fd);
    this.durable = this.written;
    this.release();
  }

  // --- snapshots -------------------------------------------------------------------------

  dueForSnapshot(roomCount) {
    return this.sinceSnapshot >= Math.max(this.snapshotEvery, roomCount * 4);
  }

  maybeSnapshot() {
    if (!this.dueForSnapshot(this.roomCount())) return;
    if (!this.worker) {
      if (!this.useWorker && this.inlineState) this.snapshot(this.inlineState());
      return;
    }
    // One at a time; the journal moves on to a fresh file while the worker writes.
    if (this.snapshotting) return;
    this.snapshotting = true;
    this.sinceSnapshot = 0;
    this.retireJournalFd();
    try {
      fs.renameSync(this.journalPath, this.previousJournalPath);
    } catch (err) {
      if (err.code !== 'ENOENT') this.log.error(`store: could not set the journal aside (${err.message})`);
    }
    this.worker.postMessage({ snapshot: this.written });
  }

  // The whole state, blocking: at start, at stop, and without a worker. Then the journal
  // starts empty. A crash between the two is harmless: the journal's lines all carry sequence
  // numbers the snapshot already holds.
  snapshot(rooms) {
    this.flushNow();
    const texts = rooms.map((r) => JSON.stringify(r));
    const body = snapshotBody(this.seq, texts);
    writeAtomically(this.snapshotPath, body);
    this.retireJournalFd();
    for (const file of this.damaged || []) if (fs.existsSync(file)) this.quarantine(file, 'was damaged');
    this.damaged = new Set();
    try { fs.unlinkSync(this.previousJournalPath); } catch { /* none */ }
    fs.writeFileSync(this.journalPath, '', { mode: 0o600 });
    this.sinceSnapshot = 0;
    this.stats.snapshots += 1;
    return body;
  }

  // Hands snapshots to a worker seeded with the state just written by snapshot().
  startWorker(seedBody) {
    const { Worker } = require('node:worker_threads');
    const worker = new Worker(path.join(__dirname, 'snapshotter.js'), {
      workerData: { dir: this.dir, seed: seedBody, tmpSuffix: '.tmp-worker' },
    });
    worker.on('message', (m) => {
      if (m.snapped !== undefined) {
        this.snapshotting = false;
        this.stats.snapshots += 1;
        try { fs.unlinkSync(this.previousJournalPath); } catch { /* already gone */ }
      } else if (m.failed) {
        this.snapshotting = false;
        this.log.error(`store: snapshot failed (${m.failed}); the journal keeps everything`);
      }
    });
    worker.on('error', (err) => this.log.error(`store: snapshot worker failed: ${err.stack || err}`));
    worker.on('exit', (code) => {
      if (this.worker !== worker) return;
      this.worker = null;
      this.snapshotting = false;
      if (this.stopping) return;
      // Start over from the state in memory: one blocking snapshot, then a new worker.
      this.log.error(`store: snapshot worker stopped (${code}); writing the state here and starting another`);
      if (this.inlineState) {
        try {
          this.startWorker(this.snapshot(this.inlineState()));
        } catch (err) {
          this.log.error(`store: snapshot failed: ${err.message}`);
        }
      }
    });
    worker.unref();
    this.worker = worker;
  }

  // Where the inline and start-over snapshots get the state from.
  setStateSource(fn) {
    this.inlineState = fn;
  }

  async stopWorker() {
    const w = this.worker;
    if (!w) return;
    this.stopping = true;
    this.worker = null;
    await w.terminate();
    this.snapshotting = false;
  }

  close() {
    try {
      this.flushNow();
    } catch (err) {
      this.log.error(`store: last journal write failed (${err.message})`);
    }
    if (this.fd !== null) {
      fs.closeSync(this.fd);
      this.fd = null;
    }
  }
}

module.exports = { Store, SNAPSHOT, JOURNAL, PREVIOUS_JOURNAL, snapshotBody, writeAtomically };
