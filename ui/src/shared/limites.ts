// Lengths the server accepts for free texts: past them it refuses the request, so the screens stop
// the typing there and say why, before anything is sent.
export const LIMITE_BUSCA = 200;
export const LIMITE_OBSERVACAO = 2000;

export const AVISO_LIMITE_BUSCA = `A busca aceita no máximo ${LIMITE_BUSCA} caracteres.`;
export const AVISO_LIMITE_OBSERVACAO = 'A observação aceita no máximo 2.000 caracteres.';
