import { describe, expect, it } from 'vitest';
import { inlineInitialValues } from './inlineInitialValues';

describe('inlineInitialValues', () => {
  it('turns registered initial values into var() fallbacks and drops the registrations and the reset layer', () => {
    const css =
      '@layer properties{@supports ((-webkit-hyphens:none)) and (not (margin-trim:block)){*,:before,:after{--tw-shadow:0 0 #0000;--tw-border-style:solid}}}' +
      '.border{border-style:var(--tw-border-style);border-width:1px}' +
      '.shadow{box-shadow:var(--tw-shadow),var(--tw-ring-shadow, 0 0 #0000);color:var(--tw-shadow-color,#0000001a)}' +
      '.font-bold{font-weight:var(--tw-font-weight)}' +
      '@property --tw-shadow{syntax:"*";inherits:false;initial-value:0 0 #0000}' +
      '@property --tw-border-style{syntax:"*";inherits:false;initial-value:solid}' +
      '@property --tw-font-weight{syntax:"*";inherits:false}';
    expect(inlineInitialValues(css)).toBe(
      '.border{border-style:var(--tw-border-style,solid);border-width:1px}' +
        '.shadow{box-shadow:var(--tw-shadow,0 0 #0000),var(--tw-ring-shadow, 0 0 #0000);color:var(--tw-shadow-color,#0000001a)}' +
        '.font-bold{font-weight:var(--tw-font-weight)}',
    );
  });
});
