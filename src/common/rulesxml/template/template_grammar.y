/* The template language. Every reduction performs its host operations at
   once, so effects happen left to right while the text is parsed. Values
   travel between the rules as indexes into the render's value list. */

%require "3.8"
%define api.pure full
%define api.prefix {tpl_}
%define api.token.prefix {TOK_}
%define api.value.type {int}
%define parse.error simple
%param {kiv::TemplateParse& p}

%code requires {
#include "common/rulesxml/template/template_parse.h"
}

%code provides {
int tpl_lex(TPL_STYPE* value, kiv::TemplateParse& p);
}

%code {
// A stack of 200 entries that never grows: a deeper parse fails.
#define YYINITDEPTH 200
#define YYMAXDEPTH 200
#define yyoverflow(...) do { p.tooDeep = true; YYABORT; } while (0)

static void tpl_error(kiv::TemplateParse&, const char*) {}

#define V(n) p.at(n)
#define H p.host
}

%token STRING NUMBER LETTER

%%

template:
    %empty              { H.setResult(H.emptyValue()); }
  | sequence            { H.setResult(V($1)); }
  ;

sequence:
    term                { $$ = $1; }
  | sequence term       { $$ = p.put(H.concat(V($1), V($2))); }
  ;

term:
    STRING              { $$ = p.put(H.copy(V($1))); }
  | '(' LETTER '=' sequence ')'
                        { (void)H.assignVariable(V($2), V($4)); $$ = p.put(H.emptyValue()); }
  | '(' sequence        { H.suppress(V($2).empty()); }
    '?' sequence ':'    { H.suppress(!V($2).empty()); }
    sequence ')'        { if (!V($2).empty()) H.suppress(false);
                          $$ = p.put(H.choose(V($2), V($5), V($8))); }
  | '(' sequence ')'    { $$ = $2; }
  | LETTER              { $$ = p.put(H.variable(V($1))); }
  | NUMBER '.' LETTER   { $$ = p.put(H.elementValue(V($3), V($1), H.emptyValue())); }
  | NUMBER '.' LETTER '[' term ']'
                        { $$ = p.put(H.elementValue(V($3), V($1), V($5))); }
  ;

%%
