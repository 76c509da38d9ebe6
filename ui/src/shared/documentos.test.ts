import { describe, expect, it } from 'vitest';
import { digitosTelefone, somenteDigitos } from './documentos';

describe('digits of pasted documents and phones', () => {
  it.each([
    ['+55 (11) 98765-4321', '11987654321'],
    ['+55 11 3456-7890', '1134567890'],
    ['5511987654321', '11987654321'],
    ['(55) 98765-4321', '55987654321'],
    ['(11) 98765-4321', '11987654321'],
    ['', ''],
  ])('phone %j → %j', (texto, d) => expect(digitosTelefone(texto)).toBe(d));

  it('documents keep every digit, whatever surrounds them', () => {
    expect(somenteDigitos('CPF: 123.456.789-09')).toBe('12345678909');
    expect(somenteDigitos('CNPJ 12.345.678/0001-95')).toBe('12345678000195');
  });
});
