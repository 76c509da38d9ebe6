import { describe, expect, it } from 'vitest';
import {
  IMAGE_SIZE_ERROR,
  IMAGE_TYPE_ERROR,
  checkImageFile,
  produtoCreateBody,
  produtoFormOf,
  validateProduto,
} from './produto';

describe('checkImageFile', () => {
  it.each([
    ['PNG of exactly 5 MiB is sent', { type: 'image/png', size: 5242880 }, null],
    ['one byte more is refused', { type: 'image/png', size: 5242881 }, IMAGE_SIZE_ERROR],
    ['GIF is accepted', { type: 'image/gif', size: 10 }, null],
    ['PDF is refused', { type: 'application/pdf', size: 10 }, IMAGE_TYPE_ERROR],
    ['no type is refused', { type: '', size: 10 }, IMAGE_TYPE_ERROR],
  ])('%s', (_n, file, expected) => {
    expect(checkImageFile(file)).toBe(expected);
  });
});

describe('product form', () => {
  it('an empty price is left out of the create body; a stored 0 opens as absent', () => {
    const body = produtoCreateBody({ desProduto: 'Camisa', precoPadrao: undefined, urlImagem: '', isActive: 'N' });
    expect(body).toEqual({ desProduto: 'Camisa', urlImagem: '', isActive: 'Y' });
    expect('precoPadrao' in body).toBe(false);
    expect(produtoFormOf({ codProduto: 1, desProduto: 'x', precoPadrao: 0, isActive: 'Y' }).precoPadrao).toBe(0);
  });

  it('checks both rules at once', () => {
    expect(validateProduto({ desProduto: '  ', precoPadrao: -1, urlImagem: '', isActive: 'Y' })).toEqual({
      desProduto: 'Descrição é obrigatória',
      precoPadrao: 'Preço deve ser maior ou igual a zero',
    });
    expect(validateProduto({ desProduto: 'a', precoPadrao: 0, urlImagem: '', isActive: 'Y' })).toEqual({});
  });
});
