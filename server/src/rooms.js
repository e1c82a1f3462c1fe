'use strict';
// Game state as plain data, changed only through applyChange(). Every change is journalled
// before it is applied, and replaying the journal through the same function rebuilds the
// state after a restart, so live play and recovery can never disagree.

function emptyState() {
  return { rooms: new Map(), seatOf: new Map() }; // seatOf: player id -> room PIN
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
        seats: [{ id: c.host, name: c.name, profile: c.profile, lang: c.lang, bot: false }],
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
      room.seats.push({ id: c.id, name: c.name, profile: c.profile, lang: c.lang, bot: Boolean(c.bot) });
      if (c.bot) room.botsAdded += 1;
      state.seatOf.set(c.id, c.room);
      return true;
    }
    case 'leave': {
      if (!room || !seat(room, c.id) || c.id === room.host) return false;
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
    default:
      return false;
  }
}

function stateToJSON(state) {
  return [...state.rooms.values()];
}

function stateFromJSON(rooms) {
  const state = emptyState();
  for (const room of rooms) {
    if (!room || typeof room.pin !== 'string' || !Array.isArray(room.seats)) continue;
    state.rooms.set(room.pin, room);
    for (const s of room.seats) state.seatOf.set(s.id, room.pin);
  }
  return state;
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
  emptyState, applyChange, stateToJSON, stateFromJSON, seat, wasRemoved,
  joinedPlayers, availPlayers, questionPayload, computeResult, computeAwards,
};
