/*
 * Holds the simulator's web page as two constant texts, markup and script, and joins them into
 * one. In the browser the script gets the panel's state from /events, or by asking /state every
 * 200 ms while that stream is down, and passes it to apply(), which redraws the page. Clicks and
 * entered values are posted to /touch, /enter and /memory, and their results are shown below the
 * picture. Touches and entries carry the screen number they were meant for. If a state is of
 * another screen than the objects held, nothing is drawn and /state is asked for again.
 */
#include "sim/page.h"

namespace sim {

namespace {

// The script finds these elements by id and fills the first tbody of each table, so ids, column
// order and column count must change together with it; the value of a simulated cell, for one, is
// written to the third cell of its row. The classes link-... and .area.edit are made from state
// and kind names sent by the server. The size 480 by 320 stands in the styles, in the img tag and
// in the script's click arithmetic. The text must not contain a closing bracket directly followed
// by a double quote, which would end the raw string early.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>vxc-sim</title>
<style>
body { margin: 0; font: 14px sans-serif; background: #eee; color: #111; }
main { margin-right: 440px; padding: 8px 16px; }
h1 { font-size: 18px; margin: 4px 0 8px; }
#banner { padding: 6px 10px; margin: 0 0 8px; border: 1px solid #c90; background: #fff3cd; max-width: 600px; }
#banner.on { border-color: #c00; background: #fdd; font-weight: bold; }
#banner.sim { border-color: #09c; background: #def; }
.pic { position: relative; width: 480px; height: 320px; background: #000; }
.pic img { display: block; width: 480px; height: 320px; image-rendering: pixelated; cursor: crosshair; }
.area { position: absolute; box-sizing: border-box; border: 1px dashed rgba(0, 200, 255, 0.8); cursor: pointer; }
.area.edit { border-color: rgba(255, 160, 0, 0.9); }
.area:hover { background: rgba(0, 200, 255, 0.2); }
#editor { margin: 8px 0; padding: 6px; background: #fff; border: 1px solid #999; width: 466px; }
#editor[hidden] { display: none; }
#outcome { margin: 8px 0; padding: 6px; background: #fff; border: 1px solid #ccc; width: 466px; min-height: 2em; }
#outcome.bad { border-color: #c00; }
aside { position: fixed; top: 0; right: 0; bottom: 0; width: 420px; overflow: auto; background: #fafafa;
        border-left: 1px solid #999; padding: 8px 12px; box-sizing: border-box; }
aside h2 { font-size: 15px; margin: 10px 0 6px; }
table { border-collapse: collapse; font-size: 12px; }
td, th { border: 1px solid #ccc; padding: 2px 4px; text-align: left; }
td.value { font-family: monospace; text-align: right; min-width: 4em; }
td input { width: 6em; }
.link-ok, .link-simulated { color: #060; }
.link-timeout, .link-exception, .link-error { color: #c00; font-weight: bold; }
.muted { color: #666; }
</style>
</head>
<body>
<main>
<h1 id="title">vxc-sim</h1>
<p id="banner"></p>
<p class="muted">Screen <span id="screen-no">?</span> of <span id="screens">?</span>; version <span id="version">0</span>.
Click a key, an action area or a title bar icon to touch it; a field or list outlined orange takes a value.</p>
<div class="pic" id="pic"><img id="screen" width="480" height="320" alt="the panel's screen"></div>
<form id="editor" hidden><label><span id="editor-label"></span>
<input id="editor-value" type="number" step="1" required></label>
<button type="submit">Enter</button> <button type="button" id="editor-cancel">Cancel</button></form>
<div id="outcome" class="muted">Nothing touched yet.</div>
</main>
<aside id="panel">
<h2>Links</h2>
<table id="links"><thead><tr><th>controller</th><th>reached at</th><th>state</th><th>commands</th><th>failed</th><th>detail</th></tr></thead><tbody></tbody></table>
<div id="memory-box" hidden>
<h2>Simulated memory</h2>
<p class="muted">The registers and flags the shown screen uses. Type a value and press Enter to change it.</p>
<table id="memory"><thead><tr><th>controller</th><th>address</th><th>value</th><th>set</th></tr></thead><tbody></tbody></table>
</div>
<h2>Writes</h2>
<table id="writes"><thead><tr><th>controller</th><th>address</th><th>value</th><th>result</th></tr></thead><tbody></tbody></table>
</aside>
)";

// Every text from the server goes into the page through textContent.
constexpr const char* kScript = R"(<script>
(function () {
  'use strict';
  const $ = function (id) { return document.getElementById(id); };
  const img = $('screen');
  let state = null;        // the last state received
  let objects = [];        // the shown screen's objects as vxc-dump --json gives them
  let objectsScreen = -1;  // the screen they are of
  let areasKey = '', memoryKey = '';
  let loading = false, wanted = -1;

  function el(tag, text, cls) {
    const e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    if (cls) e.className = cls;
    return e;
  }
  function row(cells) {
    const tr = el('tr');
    cells.forEach(function (c) { tr.appendChild(c instanceof Node ? c : el('td', c)); });
    return tr;
  }
  function post(path, body) {
    return fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) })
      .then(function (r) { return r.json().catch(function () { return { ok: false, message: 'HTTP ' + r.status }; }); })
      .catch(function (e) { return { ok: false, message: String(e) }; });
  }

  // The picture: one request at a time, the newest version when it ends.
  function loadPicture(version) {
    wanted = version;
    if (loading) return;
    loading = true;
    img.src = '/screen.png?v=' + version;
  }
  img.addEventListener('load', function () {
    loading = false;
    const v = Number(new URL(img.src).searchParams.get('v'));
    img.dataset.version = String(v);
    if (wanted !== v) loadPicture(wanted);
  });
  img.addEventListener('error', function () {
    loading = false;
    setTimeout(function () { if (state) loadPicture(state.version); }, 500);
  });

  function banner(s) {
    const b = $('banner');
    if (s.simulate) {
      b.className = 'sim';
      b.textContent = 'Simulated controllers (--simulate): touches and entered values write to the simulated memory.';
    } else if (s.allow_writes) {
      b.className = 'on';
      b.textContent = 'Writes are ON (--allow-writes): touches and entered values write to the real devices.';
    } else {
      b.className = '';
      b.textContent = 'Writes are off: nothing is written to the devices; the page shows what would have been ' +
                      'written. Start vxc-sim with --allow-writes to write.';
    }
  }

  function inputOf(area) {
    const i = state.inputs && state.inputs[area.object];
    if (!i) return 'none';
    // A title bar is touched on its icons only.
    if (objects[area.object] && objects[area.object].type === 'NAGLOWEK' && area.part < 0) return 'none';
    return i.kind;
  }

  function drawAreas() {
    const key = state.screen + ':' + JSON.stringify(state.areas || []) + ':' + objects.length;
    if (key === areasKey) return;
    areasKey = key;
    const pic = $('pic');
    pic.querySelectorAll('.area').forEach(function (e) { e.remove(); });
    (state.areas || []).forEach(function (a) {
      const kind = inputOf(a);
      if (kind === 'none' || a.hidden || a.w <= 0 || a.h <= 0) return;
      const d = el('div', undefined, 'area ' + kind);
      d.style.left = a.x + 'px'; d.style.top = a.y + 'px';
      d.style.width = a.w + 'px'; d.style.height = a.h + 'px';
      d.dataset.object = a.object; d.dataset.part = a.part; d.dataset.kind = kind;
      if (a.target >= 0) d.dataset.target = a.target;
      const o = objects[a.object];
      d.title = '#' + a.object + ' ' + (o && o.type ? o.type : '') + (o && o.name ? ' ' + o.name : '');
      d.addEventListener('click', function (ev) { ev.stopPropagation(); act(a); });
      pic.appendChild(d);
    });
  }

  function drawLinks() {
    const body = $('links').tBodies[0];
    body.replaceChildren();
    (state.links || []).forEach(function (l) {
      const st = el('td', l.state, 'link-' + l.state);
      body.appendChild(row([String(l.controller), l.where || '', st, String(l.requests === undefined ? '' : l.requests),
                            String(l.failures === undefined ? '' : l.failures), l.detail || '']));
    });
  }

  function cellName(m) { return (m.flag ? 'flag ' : 'register ') + m.address; }

  function drawMemory() {
    const box = $('memory-box');
    if (!state.memory) { box.hidden = true; return; }
    box.hidden = false;
    const body = $('memory').tBodies[0];
    const key = JSON.stringify(state.memory.map(function (m) { return [m.controller, m.flag, m.address]; }));
    if (key !== memoryKey) {
      memoryKey = key;
      body.replaceChildren();
      state.memory.forEach(function (m) {
        const input = el('input');
        input.type = 'number';
        input.step = '1';
        input.min = m.flag ? '0' : '-32768';
        input.max = m.flag ? '1' : '65535';
        input.dataset.controller = m.controller;
        input.dataset.address = m.address;
        input.addEventListener('keydown', function (ev) {
          if (ev.key !== 'Enter') return;
          ev.preventDefault();
          const v = Number(input.value);
          if (input.value === '' || !Number.isInteger(v)) return;
          post('/memory', { controller: m.controller, address: m.address, value: v }).then(function (r) {
            showOutcome(r);
            if (r.ok) input.value = '';
          });
        });
        const td = el('td');
        td.appendChild(input);
        const tr = row([String(m.controller), cellName(m), el('td', '', 'value'), td]);
        tr.dataset.controller = m.controller;
        tr.dataset.address = m.address;
        body.appendChild(tr);
      });
    }
    state.memory.forEach(function (m, k) {
      body.rows[k].cells[2].textContent = String(m.value);
    });
  }

  function drawWrites() {
    const body = $('writes').tBodies[0];
    body.replaceChildren();
    (state.writes || []).slice().reverse().forEach(function (w) {
      body.appendChild(row([String(w.controller), cellName(w), String(w.value), w.result || '']));
    });
  }

  // What became of a write, by its result.
  function verb(w) {
    const r = w.result || '';
    if (r === 'ok') return 'wrote ';
    if (r === 'pending') return 'writing ';
    if (r.startsWith('sent, unconfirmed')) return 'sent, unconfirmed: ';
    if (r.startsWith('refused')) return 'the device refused ';
    if (r === 'not sent: writes are off') return 'would write ';
    return 'did not write ';
  }
  let shown = null;  // the last outcome, whose pending writes the state completes
  function showOutcome(r) {
    shown = r;
    const box = $('outcome');
    box.replaceChildren();
    box.className = r.ok ? '' : 'bad';
    box.appendChild(el('div', r.message || (r.ok ? 'done' : 'refused')));
    (r.writes || []).forEach(function (w) {
      box.appendChild(el('div', verb(w) + w.value + ' to controller ' + w.controller + ', ' + cellName(w) + ': ' +
                                (w.result || '')));
    });
    box.dataset.ok = r.ok ? '1' : '0';
  }
  function completeOutcome(s) {
    if (!shown || !(shown.writes || []).some(function (w) { return w.result === 'pending'; })) return;
    let moved = false;
    const writes = shown.writes.map(function (w) {
      const now = (s.writes || []).find(function (x) { return x.id === w.id; });
      if (now && now.result !== w.result) { moved = true; return now; }
      return w;
    });
    if (moved) showOutcome(Object.assign({}, shown, { writes: writes }));
  }

  function act(a) {
    const kind = inputOf(a);
    if (kind === 'edit') return openEditor(a);
    $('editor').hidden = true;
    post('/touch', { object: a.object, part: a.part, screen: state.screen }).then(function (r) {
      showOutcome(r);
      refresh();
    });
  }

  let editing = null;
  function openEditor(a) {
    editing = { object: a.object, screen: state.screen };
    const o = objects[a.object] || {};
    const i = state.inputs[a.object] || {};
    const input = $('editor-value');
    input.min = i.min === undefined ? '-32768' : String(i.min);
    input.max = i.max === undefined ? '65535' : String(i.max);
    input.value = '';
    $('editor-label').textContent = 'Value for #' + a.object + ' ' + (o.type || '') + (o.name ? ' ' + o.name : '') +
      (i.min !== undefined ? ' (' + i.min + ' to ' + i.max + ')' : '') + ': ';
    $('editor').hidden = false;
    input.focus();
  }
  $('editor').addEventListener('submit', function (ev) {
    ev.preventDefault();
    if (!editing) return;
    const v = Number($('editor-value').value);
    if (!Number.isInteger(v)) return;
    post('/enter', { object: editing.object, value: v, screen: editing.screen }).then(function (r) {
      showOutcome(r);
      $('editor').hidden = true;
      editing = null;
      refresh();
    });
  });
  $('editor-cancel').addEventListener('click', function () { $('editor').hidden = true; editing = null; });

  // A click on the picture outside the outlined areas: the topmost object
  // there that is shown, so that the panel says what it does with a touch.
  img.addEventListener('click', function (ev) {
    if (!state || !state.areas) return;
    const r = img.getBoundingClientRect();
    const x = (ev.clientX - r.left) * 480 / r.width, y = (ev.clientY - r.top) * 320 / r.height;
    const hit = state.areas.slice().reverse().filter(function (a) {
      return !a.hidden && a.w > 0 && a.h > 0 && x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
    });
    const best = hit.find(function (a) { return inputOf(a) !== 'none'; }) || hit[0];
    if (best) act(best);
    else showOutcome({ ok: false, message: 'No object at ' + Math.floor(x) + ',' + Math.floor(y) + '.' });
  });

  function apply(s) {
    if (!s || typeof s !== 'object') return;
    state = s;
    if (s.objects) { objects = s.objects; objectsScreen = s.screen; }
    if (objectsScreen !== s.screen) { refresh(); return; }
    document.title = 'vxc-sim: ' + (s.image || '');
    $('title').textContent = 'vxc-sim: ' + (s.image || '');
    $('screen-no').textContent = String(s.screen);
    $('screens').textContent = String(s.screens);
    $('version').textContent = String(s.version);
    $('pic').dataset.screen = String(s.screen);
    banner(s);
    drawAreas();
    drawLinks();
    drawMemory();
    drawWrites();
    completeOutcome(s);
    if (String(s.version) !== img.dataset.version || !img.src) loadPicture(s.version);
    $('panel').dataset.ready = '1';
  }

  let fetching = false;
  function refresh() {
    if (fetching) return;
    fetching = true;
    fetch('/state', { cache: 'no-store' }).then(function (r) { return r.json(); })
      .then(function (s) { fetching = false; apply(s); })
      .catch(function () { fetching = false; });
  }

  // The state as it changes, by server-sent events; without them (or while
  // the stream is down) by asking five times a second.
  let events = null, live = false;
  if (window.EventSource) {
    events = new EventSource('/events');
    events.onopen = function () { live = true; };
    events.onmessage = function (ev) {
      live = true;
      try { apply(JSON.parse(ev.data)); } catch (e) { /* a broken event: the next one follows */ }
    };
    events.onerror = function () { live = false; };
  }
  setInterval(function () { if (!live) refresh(); }, 200);
  refresh();
})();
</script>
</body>
</html>
)";

}  // namespace

// The text is the same on every call and holds nothing about the loaded image: title, screen
// count, links and values all arrive later through the state. The script uses paths without a
// host, so whatever serves this page must also answer /state, /events, /screen.png, /touch, /enter
// and /memory at the same address. The version in /screen.png?v= makes the browser fetch a new
// picture when the state's version changes.
const std::string& Page() {
  // Joined on the first call and kept until the program ends; the language makes this first call
  // safe to race, so several threads may ask for the page at once. The markup has to come first:
  // it leaves body and html open for the script to close, and the script looks up its elements as
  // soon as it runs, so they must already exist. The std::string around kHead is needed because
  // two plain character pointers cannot be added.
  static const std::string page = std::string(kHead) + kScript;
  // The reference stays valid after the call because the string is static, so a caller can send
  // from it without a copy, and being const it cannot be altered through it.
  return page;
}

}  // namespace sim
