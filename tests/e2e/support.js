'use strict';
// Small helpers shared by the end-to-end tests.

const fs = require('node:fs');
const path = require('node:path');
const { ROOT } = require('./harness');

const tables = new Map();
// The text the client shows for a term key in a language, as its translation tables give it.
function tr(key, lang = 'en') {
  if (!tables.has(lang)) {
    tables.set(lang, JSON.parse(fs.readFileSync(path.join(ROOT, 'assets', 'translations', `${lang}.json`), 'utf8')));
  }
  return tables.get(lang)[key] ?? key;
}

// The views that are still stand-ins, among `views` (each client answers for its own build).
async function placeholders(client, views) {
  const out = [];
  for (const v of views) if (await client.isPlaceholder(v)) out.push(v);
  return out;
}

// Skips the rest of test `t` when any of `views` is still a stand-in, naming them. Answers true
// when it skipped.
async function skipUnlessBuilt(t, client, views) {
  const missing = await placeholders(client, views);
  if (missing.length === 0) return false;
  t.skip(`waits for the screens ${missing.join(', ')} (placeholders today)`);
  return true;
}

module.exports = { tr, placeholders, skipUnlessBuilt };
