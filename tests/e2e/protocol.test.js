'use strict';
// The automation protocol itself: bad requests of every kind are answered with ok:false and a
// reason, never stop the client, and never put anything but answers on standard output.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { scenario } = require('./harness');

// [what, line as sent, id the answer carries, error pattern]
const MALFORMED = [
  ['not JSON', 'hello there', null, /not JSON/],
  ['truncated JSON', '{"id":1,"cmd":"sta', null, /not JSON/],
  ['an array', '[{"id":1,"cmd":"state"}]', null, /JSON object, not an array/],
  ['a bare string', '"state"', null, /JSON object, not a string/],
  ['no id', '{"cmd":"state"}', null, /no "id"/],
  ['an id of the wrong type', '{"id":true,"cmd":"state"}', true, /"id" must be a number or a string/],
  ['no cmd', '{"id":"m1"}', 'm1', /no "cmd"/],
  ['a cmd of the wrong type', '{"id":"m2","cmd":7}', 'm2', /"cmd" must be a string/],
  ['an unknown cmd', '{"id":"m3","cmd":"dance"}', 'm3', /Unknown command "dance"/],
  ['find without path', '{"id":"m4","cmd":"find"}', 'm4', /"path" is missing/],
  ['find with a number path', '{"id":"m5","cmd":"find","path":12}', 'm5', /"path" must be a string, not a number/],
  ['find of an unknown view', '{"id":"m6","cmd":"find","path":"NoSuchView/btnGo"}', 'm6', /No element named "NoSuchView"/],
  ['find of an unknown element', '{"id":"m7","cmd":"find","path":"SplashView/btnNothing"}', 'm7',
    /No element named "btnNothing" below "SplashView"/],
  ['click of an unknown path', '{"id":"m8","cmd":"click","path":"SplashView/x/y"}', 'm8', /No element named "x"/],
  ['click of an inactive element', '{"id":"m9","cmd":"click","path":"CommonView/LoaderPanel"}', 'm9', /not active/],
  ['tree of an unknown path', '{"id":"m10","cmd":"tree","path":"Nowhere"}', 'm10', /No element named "Nowhere"/],
  ['tap with a text x', '{"id":"m11","cmd":"tap","x":"10","y":10}', 'm11', /"x" must be a number, not a string/],
  ['tap without y', '{"id":"m12","cmd":"tap","x":10}', 'm12', /"y" is missing/],
  ['tap off the screen', '{"id":"m13","cmd":"tap","x":5000,"y":10}', 'm13', /off the 1284x2778 screen/],
  ['type without text', '{"id":"m14","cmd":"type","path":"SplashView"}', 'm14', /"text" is missing/],
  ['type into no field', '{"id":"m15","cmd":"type","path":"SplashView","text":"ab"}', 'm15', /holds no input field/],
  ['key of an unknown name', '{"id":"m16","cmd":"key","name":"F13"}', 'm16', /Unknown key "F13"/],
  ['an editing key without a focused field', '{"id":"m17","cmd":"key","name":"Backspace"}', 'm17', /No input field has the focus/],
  ['wait without timeout', '{"id":"m18","cmd":"wait","view":"SplashView"}', 'm18', /"timeout" is missing/],
  ['wait with a negative timeout', '{"id":"m19","cmd":"wait","view":"SplashView","timeout":-1}', 'm19', /between 0 and 3600/],
  ['wait with a text timeout', '{"id":"m20","cmd":"wait","view":"SplashView","timeout":"5"}', 'm20', /"timeout" must be a number/],
  ['wait for two things', '{"id":"m21","cmd":"wait","view":"A","text":"b","timeout":1}', 'm21', /exactly one/],
  ['wait for nothing', '{"id":"m22","cmd":"wait","timeout":1}', 'm22', /exactly one/],
  ['wait with a number view', '{"id":"m23","cmd":"wait","view":3,"timeout":1}', 'm23', /"view" must be a string/],
  ['screenshot without file', '{"id":"m24","cmd":"screenshot"}', 'm24', /"file" is missing/],
  ['screenshot into a missing folder', '{"id":"m25","cmd":"screenshot","file":"/nonexistent-dir/x/shot.png"}', 'm25',
    /Cannot write/],
  ['network with a text', '{"id":"m26","cmd":"network","reachable":"yes"}', 'm26', /"reachable" must be true or false/],
  ['network without reachable', '{"id":"m27","cmd":"network"}', 'm27', /"reachable" is missing/],
  ['pick of nothing', '{"id":"m28","cmd":"pick"}', 'm28', /Give "file"/],
  ['pick of a missing file', '{"id":"m29","cmd":"pick","file":"/nonexistent/picture.png"}', 'm29', /There is no file/],
  ['pick of a file and a cancel', '{"id":"m30","cmd":"pick","file":"/etc/hostname","cancel":true}', 'm30', /not both/],
  ['permission of an unknown name', '{"id":"m31","cmd":"permission","name":"microphone","granted":true}', 'm31',
    /Unknown permission "microphone"/],
  ['permission without granted', '{"id":"m32","cmd":"permission","name":"camera"}', 'm32', /"granted" is missing/],
  ['a nesting bomb', `{"id":"m33","cmd":"state","x":${'['.repeat(5000)}${']'.repeat(5000)}}`, null, /nests deeper/],
];

test('malformed requests get ok:false with the reason and the client keeps working', async (t) => {
  await scenario(t, async (ctx) => {
    const c = ctx.client(null, { name: 'malformed' });
    await c.ready();
    for (const [what, line, id, pattern] of MALFORMED) {
      const answer = await c.send(line, id);
      assert.equal(answer.ok, false, `${what}: ${JSON.stringify(answer)}`);
      assert.equal(answer.id, id, what);
      assert.equal(typeof answer.error, 'string', what);
      assert.match(answer.error, pattern, what);
      assert.ok(!('result' in answer), `${what}: an error answer carries no result`);
    }

    // Bytes that are not UTF-8 inside a string: not JSON, not a crash.
    const bad = Buffer.concat([Buffer.from('{"id":"u1","cmd":"find","path":"'), Buffer.from([0xff, 0xfe]), Buffer.from('"}\n')]);
    const invalid = new Promise((resolve) => c.pending.set(null, { resolve, reject: resolve }));
    c.proc.stdin.write(bad);
    assert.match((await invalid).error, /not JSON/);

    // A line over the limit is dropped unread and answered once; the next one is read normally.
    const long = `{"id":"big","cmd":"state","pad":"${'x'.repeat(1200 * 1024)}"}`;
    const overlong = await c.send(long, null);
    assert.match(overlong.error, /longer than 1048576 bytes/);

    // Blank lines are no requests: nothing comes back for them, and the next request is answered.
    c.writeLine('');
    c.writeLine('   ');
    const state = await c.state();
    assert.equal(typeof state.gameState, 'string');
    assert.deepEqual(c.unparsed, [], 'only JSON answers on standard output');
    assert.ok(c.running);
  });
});

test('answers keep the order of requests; a wait holds the ones behind it', async (t) => {
  await scenario(t, async (ctx) => {
    const c = ctx.client(null, { name: 'order' });
    await c.ready();
    const order = [];
    const waiting = c.raw({ cmd: 'wait', frames: 20, timeout: 60 }).then((a) => { order.push('wait'); return a; });
    const state = c.raw({ cmd: 'state' }).then((a) => { order.push('state'); return a; });
    const unknown = c.raw({ cmd: 'nope' }).then((a) => { order.push('nope'); return a; });
    const [w, s, u] = await Promise.all([waiting, state, unknown]);
    assert.deepEqual(order, ['wait', 'state', 'nope']);
    assert.equal(w.ok, true);
    assert.ok(w.result.waited >= 0);
    assert.equal(w.result.state.view, s.result.view);
    assert.equal(u.ok, false);

    // A string id comes back as it was sent.
    const named = await c.raw({ id: 'abc-1', cmd: 'help' });
    assert.equal(named.id, 'abc-1');
    assert.ok(named.result.commands.includes('wait'));
  });
});

test('a wait that times out answers with the reason and the current state', async (t) => {
  await scenario(t, async (ctx) => {
    const c = ctx.client(null, { name: 'timeout' });
    await c.ready();
    const cases = [
      [{ view: 'NoSuchView' }, /waiting for view "NoSuchView"/],
      [{ path: 'CommonView/LoaderPanel' }, /waiting for element "CommonView\/LoaderPanel" to be visible/],
      [{ text: 'no screen says this' }, /waiting for a visible text holding "no screen says this"/],
      [{ popup: 'A popup nobody raises' }, /waiting for a popup showing "A popup nobody raises"/],
    ];
    for (const [what, pattern] of cases) {
      const started = Date.now();
      const answer = await c.raw({ cmd: 'wait', ...what, timeout: 0.5 });
      assert.equal(answer.ok, false);
      assert.match(answer.error, /^Timed out after 0.5 s/);
      assert.match(answer.error, pattern);
      assert.equal(typeof answer.state, 'object');
      assert.equal(answer.state.view, (await c.state()).view);
      assert.ok(Date.now() - started >= 450, 'not before its time-out');
    }
    // A condition that already holds answers at once, even with a zero time-out.
    const now = await c.cmd('wait', { path: '/', timeout: 0 });
    assert.equal(now.waited, 0);
  });
});

test('quit and the end of input both end the client with status 0 after answering', async (t) => {
  await scenario(t, async (ctx) => {
    const a = ctx.client(null, { name: 'quitter' });
    await a.ready();
    const answer = await a.raw({ cmd: 'quit' });
    assert.equal(answer.ok, true);
    assert.deepEqual(await a.exited, { code: 0, signal: null });

    // Requests still queued when the input ends are answered first.
    const b = ctx.client(null, { name: 'eof' });
    await b.ready();
    const waited = b.raw({ cmd: 'wait', frames: 10, timeout: 60 });
    const shot = path.join(ctx.tmp('eof'), 'last.png');
    const screenshot = b.raw({ cmd: 'screenshot', file: shot });
    b.proc.stdin.end();
    assert.equal((await waited).ok, true);
    assert.equal((await screenshot).ok, true);
    assert.deepEqual(await b.exited, { code: 0, signal: null });
  });
});
