import { describe, expect, it } from 'vitest';
import { MASK_LIMITS, campoMascarado, maskCEP, maskCNPJ, maskCPF, maskPhone } from './masks';

describe('masks: short stays bare digits, exact is formatted, overlong keeps the extra digits after', () => {
  it.each([
    ['CPF short', maskCPF, '1234567890', '1234567890'],
    ['CPF exact', maskCPF, '12345678901', '123.456.789-01'],
    ['CPF typed with punctuation', maskCPF, '123.456.789-01', '123.456.789-01'],
    ['CPF overlong', maskCPF, '123456789012', '123.456.789-012'],
    ['CNPJ short', maskCNPJ, '1234567800019', '1234567800019'],
    ['CNPJ exact', maskCNPJ, '12345678000195', '12.345.678/0001-95'],
    ['CNPJ overlong', maskCNPJ, '123456780001951', '12.345.678/0001-951'],
    ['phone 10 digits stays bare', maskPhone, '1134567890', '1134567890'],
    ['phone exact', maskPhone, '11987654321', '(11) 98765-4321'],
    ['phone overlong', maskPhone, '119876543210', '(11) 98765-43210'],
    ['CEP short', maskCEP, '0131010', '0131010'],
    ['CEP exact', maskCEP, '01310100', '01310-100'],
    ['CEP overlong', maskCEP, '013101001', '01310-1001'],
    ['letters are dropped', maskCEP, 'ab01310-100', '01310-100'],
    ['empty', maskCPF, '', ''],
  ])('%s', (_name, mask, input, expected) => {
    expect(mask(input)).toBe(expected);
  });
});

describe('pasted text keeps its digits before the field length cuts it', () => {
  it.each([
    ['CPF with a label', 'CPF: 123.456.789-09', maskCPF, MASK_LIMITS.cpf, '123.456.789-09'],
    ['mobile with the country code', '+55 (11) 98765-4321', maskPhone, MASK_LIMITS.phone, '(11) 98765-4321'],
    ['landline with the country code', '+55 11 3456-7890', maskPhone, MASK_LIMITS.phone, '1134567890'],
    ['CNPJ with a label', 'CNPJ 12.345.678/0001-95', maskCNPJ, MASK_LIMITS.cnpj, '12.345.678/0001-95'],
    ['CEP with a label', 'CEP: 01310-100', maskCEP, MASK_LIMITS.cep, '01310-100'],
    ['a digit typed past the pattern is cut', '123.456.789-012', maskCPF, MASK_LIMITS.cpf, '123.456.789-01'],
  ])('%s', (_n, texto, mask, limite, esperado) => expect(campoMascarado(texto, mask, limite)).toBe(esperado));
});
