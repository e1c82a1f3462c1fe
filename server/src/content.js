'use strict';
// The level/theme catalogue and the question bank. The client's level and theme cards are
// generated from (or checked against) the same catalog.json, so both sides agree on the ids.

const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');

const LANGUAGES = ['da', 'de', 'en', 'es', 'fi', 'fr', 'it', 'nb', 'nl', 'pt', 'sv'];
const TYPES = [1, 2, 3]; // 1 anonymous, 2 exposed, 3 battle

const CONTENT_DIR = path.join(__dirname, '..', 'content');

function isTextMap(value) {
  return (
    value && typeof value === 'object' && !Array.isArray(value) &&
    LANGUAGES.every((l) => typeof value[l] === 'string' && value[l].trim() !== '')
  );
}

// Reads and checks everything; entries that fail a check are left out and listed in
// `problems`, so one bad line in a content edit cannot take the server down.
function loadContent(dir = CONTENT_DIR) {
  const problems = [];
  const catalog = JSON.parse(fs.readFileSync(path.join(dir, 'catalog.json'), 'utf8'));
  const levels = [];
  const levelIds = new Set();
  for (const level of Array.isArray(catalog.levels) ? catalog.levels : []) {
    if (!level || typeof level.id !== 'string' || !/^[a-z][a-z0-9_]*$/.test(level.id)) {
      problems.push(`level with a bad id: ${JSON.stringify(level && level.id)}`);
    } else if (levelIds.has(level.id)) {
      problems.push(`level ${level.id} listed twice`);
    } else if (!isTextMap(level.name)) {
      problems.push(`level ${level.id}: name missing in some language`);
    } else {
      levelIds.add(level.id);
      levels.push(level);
    }
  }
  const themes = new Map();
  const questions = new Map(); // theme id -> {1: [...], 2: [...], 3: [...]}
  const seenIds = new Set();
  for (const theme of Array.isArray(catalog.themes) ? catalog.themes : []) {
    if (!theme || typeof theme.id !== 'string' || !/^[a-z][a-z0-9_]*$/.test(theme.id)) {
      problems.push(`theme with a bad id: ${JSON.stringify(theme && theme.id)}`);
      continue;
    }
    if (themes.has(theme.id)) { problems.push(`theme ${theme.id} listed twice`); continue; }
    if (!levelIds.has(theme.level)) { problems.push(`theme ${theme.id}: unknown level ${theme.level}`); continue; }
    if (!isTextMap(theme.name)) { problems.push(`theme ${theme.id}: name missing in some language`); continue; }
    const file = path.join(dir, 'questions', `${theme.id}.json`);
    let list;
    try {
      list = JSON.parse(fs.readFileSync(file, 'utf8'));
    } catch (err) {
      problems.push(`theme ${theme.id}: cannot read ${path.basename(file)}: ${err.message}`);
      continue;
    }
    const byType = { 1: [], 2: [], 3: [] };
    for (const q of Array.isArray(list) ? list : []) {
      const label = `theme ${theme.id} question ${JSON.stringify(q && q.id)}`;
      if (!q || !Number.isInteger(q.id) || q.id <= 0 || q.id > 2147483647) { problems.push(`${label}: bad id`); continue; }
      if (seenIds.has(q.id)) { problems.push(`${label}: id used twice`); continue; }
      if (!TYPES.includes(q.type)) { problems.push(`${label}: bad type`); continue; }
      if (!isTextMap(q.que)) { problems.push(`${label}: text missing in some language`); continue; }
      seenIds.add(q.id);
      const que = {};
      for (const l of LANGUAGES) que[l] = q.que[l].trim();
      byType[q.type].push({ id: q.id, type: q.type, que });
    }
    themes.set(theme.id, theme);
    questions.set(theme.id, byType);
  }
  return { levels, levelIds, themes, questions, problems };
}

function shuffle(list, rand) {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}

// Deals questions of one theme and type from a shuffled deck and reshuffles only when the
// deck is empty, so back-to-back games on one server see every question before a repeat.
class Deck {
  constructor(items, rand) {
    this.items = items;
    this.rand = rand;
    this.pile = [];
  }

  draw(avoidIds) {
    if (this.items.length === 0) return null;
    if (this.pile.length === 0) this.pile = shuffle(this.items.slice(), this.rand);
    let index = this.pile.findIndex((q) => !avoidIds.has(q.id));
    if (index < 0) {
      // Everything left is already in this game: start a fresh deck without those.
      this.pile = shuffle(this.items.filter((q) => !avoidIds.has(q.id)), this.rand);
      if (this.pile.length === 0) return null;
      index = 0;
    }
    return this.pile.splice(index, 1)[0];
  }
}

class QuestionBank {
  constructor(content, rand = () => crypto.randomInt(0, 2 ** 32) / 2 ** 32) {
    this.content = content;
    this.rand = rand;
    this.decks = new Map();
  }

  // Every level goes with every theme: the player may pick any theme at any level, and the
  // pair plays the theme's questions.
  isValidChoice(level, theme) {
    return this.content.themes.has(theme) && this.content.levelIds.has(level);
  }

  deck(theme, type) {
    const key = `${theme}/${type}`;
    if (!this.decks.has(key)) this.decks.set(key, new Deck(this.content.questions.get(theme)[type], this.rand));
    return this.decks.get(key);
  }

  // A game's questions: every type at least once when the bank and count allow, the rest
  // drawn in proportion to what the theme holds, in a shuffled order.
  plan(theme, count) {
    const byType = this.content.questions.get(theme);
    if (!byType) return [];
    const available = TYPES.filter((t) => byType[t].length > 0);
    const total = available.reduce((n, t) => n + byType[t].length, 0);
    const want = Math.min(count, total);
    const types = [];
    for (const t of available) if (types.length < want) types.push(t);
    while (types.length < want) {
      let r = this.rand() * total;
      let pick = available[available.length - 1];
      for (const t of available) {
        if (r < byType[t].length) { pick = t; break; }
        r -= byType[t].length;
      }
      if (types.filter((x) => x === pick).length < byType[pick].length) types.push(pick);
    }
    const used = new Set();
    const out = [];
    for (const t of types) {
      const q = this.deck(theme, t).draw(used);
      if (q) { used.add(q.id); out.push(q); }
    }
    return shuffle(out, this.rand);
  }
}

module.exports = { loadContent, QuestionBank, Deck, LANGUAGES, TYPES, CONTENT_DIR, shuffle };
