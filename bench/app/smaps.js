'use strict';
// Resident bytes of a process by mapping, from /proc/PID/smaps: each file by its base name
// (a library's text, data and relro pages together), the heap, anonymous maps, shared memory
// (the X server's backing store), the stack.
const fs = require('node:fs');
const path = require('node:path');

function residentByMapping(pid) {
  const kinds = new Map();
  let name = '';
  for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) {
      const n = head[1];
      name = n === '' ? '[anon]' : n.startsWith('/') ? path.basename(n) : n;
      if (/^\/(SYSV|dev\/shm|memfd)/.test(n) || n.includes('(deleted)')) name = `[shm] ${path.basename(n)}`;
      continue;
    }
    const rss = /^Rss:\s+(\d+) kB/.exec(line);
    if (rss) kinds.set(name, (kinds.get(name) || 0) + Number(rss[1]) * 1024);
  }
  return kinds;
}

// Whether a mapping name is a file (a library, the program, a font, a locale archive).
const isFile = (name) => !name.startsWith('[');

module.exports = { residentByMapping, isFile };
