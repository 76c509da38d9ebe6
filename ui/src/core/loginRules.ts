// What the login form asks of its three fields, shared by the painted form's script and the live
// screen so both answer a bad entry with the same words.
export type LoginField = 'codigoEmpresa' | 'username' | 'password';
export type LoginValues = Record<LoginField, string>;
export type LoginErrors = Partial<Record<LoginField, string>>;

export const LOGIN_FIELDS: LoginField[] = ['codigoEmpresa', 'username', 'password'];

export function validateLogin(values: LoginValues): LoginErrors {
  const errors: LoginErrors = {};
  if (!values.codigoEmpresa.trim()) errors.codigoEmpresa = 'Código da empresa é obrigatório';
  if (!values.username.trim()) errors.username = 'Nome de usuário é obrigatório';
  if (!values.password.trim()) errors.password = 'Senha é obrigatória';
  else if (values.password.length < 3) errors.password = 'Senha deve ter pelo menos 3 caracteres';
  return errors;
}

/** The credentials sent for the typed values: names trimmed, the company code upper case. */
export function loginCredentials(values: LoginValues) {
  return {
    username: values.username.trim(),
    password: values.password,
    codigoEmpresa: values.codigoEmpresa.trim().toUpperCase(),
  };
}
