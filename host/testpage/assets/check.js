// Exercises what the product page relies on, then reports to the test's server on loopback, on
// the port the test chose and the host put in the query (?report=PORT).
const PORT = new URLSearchParams(location.search).get('report');
const SERVER = /^\d{1,5}$/.test(PORT || '') ? `http://127.0.0.1:${PORT}` : null;
const results = {};

async function failure(promise) {
  try {
    await promise;
    return 'no error';
  } catch (e) {
    return String(e && e.message ? e.message : e);
  }
}

async function check() {
  if (!SERVER) throw new Error('no report port in the address (TIDEWELL_CHECK_PORT)');
  const invoke = window.__TIDEWELL__.invoke;
  results.greet = await invoke('greet', { name: 'Tidewell' });
  results.greetMissing = await failure(invoke('greet', {}));
  results.greetNumber = await failure(invoke('greet', { name: 7 }));
  results.unknown = await failure(invoke('shell', { cmd: 'id' }));

  const nested = await fetch('/nested');
  results.nested = (await nested.text()).includes('nested page');
  const deep = await fetch('/no/such/route');
  results.fallbackEntry = (await deep.text()).includes('Tidewell host check');
  const css = await fetch('/assets/check.css');
  results.cssType = css.headers.get('content-type');
  results.missingScript = (await fetch('/assets/missing-12345678.js')).status;
  results.missingStyle = (await fetch('/assets/missing-12345678.css')).status;

  const runs = Number(localStorage.getItem('host-check-runs') || 0) + 1;
  localStorage.setItem('host-check-runs', String(runs));
  results.runs = runs;

  const opts = { credentials: 'include', headers: { 'Content-Type': 'application/json' } };
  results.cookieBefore = (await (await fetch(SERVER + '/whoami', opts)).json()).cookie;
  await fetch(SERVER + '/login', { ...opts, method: 'POST', body: '{}' });
  results.cookieAfter = (await (await fetch(SERVER + '/whoami', opts)).json()).cookie;

  // The station's settings reach the page before its script, and the printers the system knows;
  // labels for a printer the system does not have come back as a message, nothing printed.
  results.config = window.__TIDEWELL__.config;
  results.printers = await invoke('configuracoes');
  results.missingPrinter = await invoke('imprimir', {
    documento: 'etiquetas',
    titulo: 'Etiquetas - ROL #1',
    html: '<!DOCTYPE html><html><head><title>Etiquetas - ROL #1</title></head><body>1-01</body></html>',
    larguraMm: 60,
    alturaMm: 30,
    paginas: 1,
  });
  results.badPrint = await failure(invoke('imprimir', { documento: 'boleto', html: 'x', larguraMm: 60, alturaMm: 30 }));
}

check()
  .catch((e) => { results.error = String(e && e.message ? e.message : e); })
  .finally(() => {
    document.getElementById('out').textContent = JSON.stringify(results, null, 2);
    if (!SERVER) return;  // started by hand or by the benchmark: nobody to report to
    fetch(SERVER + '/report', {
      method: 'POST',
      credentials: 'include',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(results),
    }).then(() => {
      // The export path: a generated file whose suggested name tries to leave the folder.
      if (results.runs !== 1) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob(['conteúdo exportado\n'], { type: 'application/octet-stream' }));
      link.download = '../../relatorio.txt';
      document.body.appendChild(link);
      link.click();
      // Addresses the opener must refuse; the view must stay on the app's own page. Later, so the
      // download is under way first.
      setTimeout(() => window.location.assign('ms-settings:privacy'), 3000);
      setTimeout(() => window.location.assign('file:///etc/passwd'), 3500);
      setTimeout(() => fetch(SERVER + '/still-here', { credentials: 'include' }), 4500);
    });
  });
