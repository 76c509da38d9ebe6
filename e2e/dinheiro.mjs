// Money as a Brazilian clerk reads it: the suites scan each screen they show for an amount written
// with a decimal point ("R$ 122.25", "15.00"), in the text and in the fields' values.
import assert from 'node:assert/strict';

/**
 * Every amount-like text on the page written with a decimal point ("18.90", "R$ 122.25", "2.5":
 * digits, one dot, one or two digits, not part of a longer number such as a CPF or an address).
 */
export async function amountsComPonto(page) {
  const textos = await page.evaluate(() => [
    document.body.innerText,
    ...[...document.querySelectorAll('input, textarea')].map((e) => e.value),
  ]);
  return textos.flatMap((t) => t.match(/(?<![\d.,])\d+\.\d{1,2}(?![\d.,])/g) ?? []);
}

export async function semPontoDecimal(page, onde) {
  const achados = await amountsComPonto(page);
  assert.deepEqual(achados, [], `${onde}: amounts written with a decimal point: ${achados.join(', ')}`);
}
