'use strict';

// Announcements held until the changes they announce are stored: shared by the journal store and
// the Redis store. `store` has `seq` (last change appended), `durable` (last change stored),
// `waiting` ([{seq, fn}], in order) and `log`.

// Runs fn once every change appended so far may be announced; at once when they may.
function whenDurable(store, fn) {
  if (store.durable >= store.seq && store.waiting.length === 0) return fn();
  store.waiting.push({ seq: store.seq, fn });
  return undefined;
}

// Sends what waited for changes that are now stored, in order.
function releaseDurable(store) {
  while (store.waiting.length && store.waiting[0].seq <= store.durable) {
    const { fn } = store.waiting.shift();
    try {
      fn();
    } catch (err) {
      store.log.error(`store: sending after a write failed: ${err.stack || err}`);
    }
  }
}

module.exports = { whenDurable, releaseDurable };
