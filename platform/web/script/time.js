// Time: the programs' time of day, and their sleeps. A page's timers set from a timer's
// callback are held back to 4 ms, those set from a message are not; so each sleep's timer is
// set from a message. A timer ends at its time or later, never before: each wait is one timer
// (or a key), nothing spins.

// "#clock=<seconds>" in the address (0 to 86399.99..., up to 17 decimals) starts each program's
// clock at that time of day instead, the same random numbers every time: for tests. Anything
// else there is ignored: null.
export function fixedClock(hash) {
  const m = /(?:^#|&)clock=(\d{1,5}(?:\.\d{1,17})?)(?=&|$)/.exec(hash);
  if (!m) return null;
  const v = parseFloat(m[1]);
  return v >= 0 && v < 86400 ? v : null;
}

// Seconds since local midnight, or the address's fixed clock.
export function timeOfDay(hash, now) {
  const fixed = fixedClock(hash);
  if (fixed !== null) return fixed;
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
}

// The program's sleeps: one at a time, as `page.sleeping` ({id, resume, timer}); `page.sleepCount`
// counts them, for measurements.
export function createSleeper(page) {
  const channel = new MessageChannel();
  channel.port1.onmessage = (event) => {
    const id = event.data[0], ms = event.data[1];
    if (page.sleeping && page.sleeping.id === id) page.sleeping.timer = setTimeout(() => wake(id), ms);
  };

  // Sleeps `ms` milliseconds (< 0: until woken), then calls `resume`.
  function sleep(ms, resume) {
    const id = ++page.sleepCount;
    page.sleeping = { id: id, resume: resume, timer: 0 };
    // Timers count whole milliseconds; rounded down, one would end just short of its time and
    // the program would sleep again for the rest, over and over.
    if (ms >= 0) channel.port2.postMessage([id, Math.ceil(ms)]);
  }

  // Ends the sleep `id` (any sleep without one) now.
  function wake(id) {
    const s = page.sleeping;
    if (!s || (id !== undefined && s.id !== id)) return;
    page.sleeping = null;
    clearTimeout(s.timer);
    s.resume();
  }

  return { sleep, wake };
}
