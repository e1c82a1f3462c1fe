'use strict';
// Tally, awards and the question bank: the arithmetic the client shows and the content it plays.

const test = require('node:test');
const assert = require('node:assert/strict');
const R = require('../src/rooms');
const { loadContent, QuestionBank, LANGUAGES } = require('../src/content');

function room(seats, current, history = []) {
  return { seats: seats.map((id) => ({ id, name: id.toUpperCase(), profile: '' })), current, history };
}
const votes = (pairs) => pairs.map(([userId, votedTo]) => ({ userId, votedTo, location: null }));

test('result: every seat listed, most votes first, winner only when the top is not shared', () => {
  const cases = [
    { label: 'clear winner', v: [['a', 'b'], ['b', 'b'], ['c', 'a']], winner: 'b', order: ['b', 'a', 'c'], total: 3 },
    { label: 'tie at the top', v: [['a', 'b'], ['b', 'a']], winner: '', order: ['a', 'b', 'c'], total: 2 },
    { label: 'no votes', v: [], winner: '', order: ['a', 'b', 'c'], total: 0 },
  ];
  for (const c of cases) {
    const r = R.computeResult(room(['a', 'b', 'c'], { type: 1, votes: votes(c.v) }));
    assert.equal(r.winner, c.winner, c.label);
    assert.deepEqual(r.users.map((u) => u.id), c.order, c.label);
    assert.equal(r.totalVotes, c.total, c.label);
    for (const u of r.users) assert.deepEqual(u.votes.map((x) => x.votedTo ?? u.id).length, u.voteCount);
  }
});

test('a battle result lists only its two candidates', () => {
  const cur = {
    type: 3,
    candidates: [{ id: 'a', name: 'A', profile: '' }, { id: 'c', name: 'C', profile: '' }],
    votes: [{ userId: 'a', votedTo: 'c', location: { x: 1, y: 2 } }, { userId: 'b', votedTo: 'c', location: { x: 3, y: 4 } }],
  };
  const r = R.computeResult(room(['a', 'b', 'c'], cur));
  assert.deepEqual(r.users.map((u) => [u.id, u.voteCount]), [['c', 2], ['a', 0]]);
  assert.deepEqual(r.users[0].votes[1], { userId: 'b', location: { x: 3, y: 4 } });
  assert.equal(r.winner, 'c');
});

test('awards: each player once, best outright win first, up to three, none without votes', () => {
  const h = (queNo, total, counts) => ({ queNo, que: { en: `q${queNo}` }, totalVotes: total, counts });
  const history = [
    h(1, 4, [['a', 3], ['b', 1], ['c', 0], ['d', 0]]), // a wins 75 %
    h(2, 4, [['b', 4], ['a', 0], ['c', 0], ['d', 0]]), // b wins 100 %
    h(3, 4, [['c', 2], ['d', 2], ['a', 0], ['b', 0]]), // c and d share the top
    h(4, 4, [['d', 1], ['a', 3], ['b', 0], ['c', 0]]), // a wins 75 % again, later
  ];
  const awards = R.computeAwards(room(['a', 'b', 'c', 'd'], null, history));
  assert.deepEqual(awards.map((x) => [x.position, x.userId, x.userVotes, x.totalVotes, x.que.en]), [
    [1, 'b', 4, 4, 'q2'],
    [2, 'a', 3, 4, 'q1'], // the earlier of two equal wins
    [3, 'c', 2, 4, 'q3'], // shared top: half, ahead of d only by seat order
  ]);
  assert.deepEqual(R.computeAwards(room(['a', 'b'], null, [h(1, 0, [['a', 0], ['b', 0]])])), []);
  // A player who left is not on the podium.
  const left = R.computeAwards(room(['a', 'c', 'd'], null, history));
  assert.ok(!left.some((x) => x.userId === 'b'));
});

test('the catalogue and question bank are complete in all eleven languages', () => {
  const content = loadContent();
  assert.deepEqual(content.problems, []);
  assert.ok(content.levels.length >= 2);
  for (const level of content.levels) {
    assert.ok([...content.themes.values()].some((t) => t.level === level.id), `level ${level.id} offers a theme`);
  }
  const catalog = require('../content/catalog.json');
  assert.deepEqual(catalog.languages, LANGUAGES);
  const perGame = 8;
  for (const [theme, byType] of content.questions) {
    // Enough for three default games without a repeat, with every type in each.
    for (const type of [1, 2, 3]) assert.ok(byType[type].length >= perGame, `${theme} type ${type}`);
    const texts = new Set();
    for (const q of [...byType[1], ...byType[2], ...byType[3]]) {
      for (const l of LANGUAGES) {
        assert.ok(q.que[l].length <= 160, `${q.id} ${l} fits a question box`);
        assert.ok(!texts.has(`${l}:${q.que[l]}`), `${q.id} ${l} repeats another question`);
        texts.add(`${l}:${q.que[l]}`);
      }
    }
  }
});

test('back-to-back games on one theme repeat no question until the bank is used up', () => {
  const content = loadContent();
  let seed = 7;
  const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const bank = new QuestionBank(content, rand);
  const seen = new Set();
  for (let game = 0; game < 3; game++) {
    const plan = bank.plan('friends', 8);
    assert.equal(plan.length, 8);
    assert.deepEqual([...new Set(plan.map((q) => q.type))].sort(), [1, 2, 3], 'every type in every game');
    for (const q of plan) {
      assert.ok(!seen.has(q.id), `question ${q.id} repeated in game ${game + 1}`);
      seen.add(q.id);
    }
  }
  assert.equal(bank.isValidChoice('mild', 'friends'), true);
  assert.equal(bank.isValidChoice('wild', 'friends'), true, 'a theme at another level than its own');
  assert.equal(bank.isValidChoice('wild', 'no_such_theme'), false);
  assert.equal(bank.isValidChoice('__proto__', 'friends'), false);
  assert.equal(bank.isValidChoice('mild', '__proto__'), false);
});
