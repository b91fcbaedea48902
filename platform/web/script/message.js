// The page's message in place of the programs when they cannot run here: what is missing or
// what went wrong, and (unless `advice` is left out) what to do. Read by every browser: in the
// syntax of the oldest.
export function showUnsupported(document, why, advice) {
  document.getElementById('unsupported-why').textContent = why;
  if (advice !== undefined) document.getElementById('unsupported-advice').textContent = advice;
  document.getElementById('screen').style.display = 'none';
  document.getElementById('bar').style.display = 'none';
  document.getElementById('unsupported').style.display = 'flex';
}
