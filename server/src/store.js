'use strict';
// Durable game state: an append-only journal (one JSON line per change, written before the
// change is announced) folded from time to time into a snapshot that is written to a
// temporary file and renamed over the old one. A change costs one short write whatever the
// number of rooms; a snapshot costs the whole state but comes only every `snapshotEvery`
// changes (and at least every 4 changes per room), so its share per change stays flat.

const fs = require('node:fs');
const path = require('node:path');

const SNAPSHOT = 'state.json';
const JOURNAL = 'journal.jsonl';
const VERSION = 1;

function stamp() {
  return new Date().toISOString().replace(/[:.]/g, '-');
}

class Store {
  constructor(dir, { snapshotEvery = 2000, fsync = false, log }) {
    this.dir = dir;
    this.snapshotEvery = snapshotEvery;
    this.fsync = fsync;
    this.log = log;
    this.seq = 0;
    this.sinceSnapshot = 0;
    this.fd = null;
    fs.mkdirSync(dir, { recursive: true });
  }

  get snapshotPath() { return path.join(this.dir, SNAPSHOT); }
  get journalPath() { return path.join(this.dir, JOURNAL); }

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
  // crash) is dropped; any other damage quarantines the file and keeps what came before it.
  load() {
    let rooms = [];
    let snapSeq = 0;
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
    this.journalDamaged = false;
    if (fs.existsSync(this.journalPath)) {
      const text = fs.readFileSync(this.journalPath, 'utf8');
      const lines = text.split('\n');
      const tail = lines.pop(); // '' when the file ends with a newline
      if (tail !== '') this.log.warn(`store: dropped a torn last journal line (${tail.length} bytes)`);
      for (let i = 0; i < lines.length; i++) {
        if (lines[i].trim() === '') continue;
        let c;
        try {
          c = JSON.parse(lines[i]);
          if (!c || !Number.isInteger(c.seq) || typeof c.op !== 'string') throw new Error('not a change');
        } catch (err) {
          this.journalDamaged = true;
          this.log.error(`store: journal line ${i + 1} is damaged (${err.message}); using the ${changes.length} changes before it`);
          break;
        }
        if (c.seq > snapSeq) changes.push(c);
      }
    }
    this.seq = changes.length ? Math.max(snapSeq, changes[changes.length - 1].seq) : snapSeq;
    return { rooms, changes };
  }

  openJournal() {
    if (this.fd === null) this.fd = fs.openSync(this.journalPath, 'a');
  }

  // Makes one change durable. Returns the change with its sequence number.
  append(change) {
    const entry = { seq: this.seq + 1, ...change };
    const line = JSON.stringify(entry) + '\n';
    this.openJournal();
    fs.writeSync(this.fd, line);
    if (this.fsync) fs.fdatasyncSync(this.fd);
    this.seq = entry.seq;
    this.sinceSnapshot += 1;
    return entry;
  }

  dueForSnapshot(roomCount) {
    return this.sinceSnapshot >= Math.max(this.snapshotEvery, roomCount * 4);
  }

  // Writes the whole state, then starts an empty journal. A crash between the two is
  // harmless: the journal's lines all carry sequence numbers the snapshot already holds.
  snapshot(rooms) {
    const tmp = `${this.snapshotPath}.tmp`;
    const body = JSON.stringify({ version: VERSION, seq: this.seq, savedAt: Date.now(), rooms });
    const fd = fs.openSync(tmp, 'w');
    try {
      fs.writeSync(fd, body);
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(tmp, this.snapshotPath);
    this.syncDir();
    if (this.fd !== null) {
      fs.closeSync(this.fd);
      this.fd = null;
    }
    if (this.journalDamaged) {
      this.quarantine(this.journalPath, 'was damaged');
      this.journalDamaged = false;
    }
    fs.writeFileSync(this.journalPath, '');
    this.sinceSnapshot = 0;
  }

  syncDir() {
    try {
      const fd = fs.openSync(this.dir, 'r');
      try { fs.fsyncSync(fd); } finally { fs.closeSync(fd); }
    } catch {
      // Not every file system lets a directory be synced; the rename is still atomic.
    }
  }

  close() {
    if (this.fd !== null) {
      fs.closeSync(this.fd);
      this.fd = null;
    }
  }
}

module.exports = { Store, SNAPSHOT, JOURNAL };
