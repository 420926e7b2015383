/* The task-script grammar. Every reduction calls the semantic actions in the
   order given per rule; the parser itself builds nothing. */

%require "3.8"
%define api.pure full
%define api.prefix {evl_}
%define api.token.prefix {TOK_}
%define api.location.type {ScriptSpan}
%define parse.error simple
%locations
%param {void* scanner}
%parse-param {C_ParserActionREIfc* act}

%code requires {
#include <cstdint>

#include "common/evl/script_span.h"
#include "common/share/rule_engine/compiler/parser_action_ifc.h"

// The header of a "//@Task" line.
struct ScriptTaskHeader {
    std::int32_t type;
    std::int32_t version;
    std::int32_t id;
    const char* name;
};

// An event expression: its node and the tuple it binds.
struct ParserEvent {
    void* node;
    const C_EventTuple* tuple;
};

struct ParserTimeWindow {
    std::uint32_t upper;
    std::uint32_t lower;
};

struct ParserBeforeClause {
    ParserTimeWindow window;
    int negated;
};
}

%code provides {
int evl_lex(EVL_STYPE* value, ScriptSpan* location, void* scanner);
// Where the scan or the latest reduction stands; the compiler's messages
// take their line from it.
ScriptSpan& scriptLocationMirror();
// The text of the token the scanner returned last (at most 32 bytes, empty
// at the end of the text): the lookahead when the parser reports an error.
// Null once the scanner ran out of memory.
const char* scriptLookaheadText();
}

%code {
#include <cfloat>

// Stacks of 200 entries that never grow: a deeper parse is aborted.
#define YYINITDEPTH 200
#define YYMAXDEPTH 200
#define yyoverflow(...) YYABORT

#define YYLLOC_DEFAULT(Current, Rhs, N)                                     \
    do {                                                                    \
        if (N) {                                                            \
            (Current).startOffset = YYRHSLOC(Rhs, 1).startOffset;           \
            (Current).startLine = YYRHSLOC(Rhs, 1).startLine;               \
            (Current).startColumn = YYRHSLOC(Rhs, 1).startColumn;           \
            (Current).endOffset = YYRHSLOC(Rhs, N).endOffset;               \
            (Current).endLine = YYRHSLOC(Rhs, N).endLine;                   \
            (Current).endColumn = YYRHSLOC(Rhs, N).endColumn;               \
        } else {                                                            \
            (Current).startOffset = (Current).endOffset = YYRHSLOC(Rhs, 0).endOffset; \
            (Current).startLine = (Current).endLine = YYRHSLOC(Rhs, 0).endLine;       \
            (Current).startColumn = (Current).endColumn = YYRHSLOC(Rhs, 0).endColumn; \
        }                                                                   \
        scriptLocationMirror() = (Current);                                 \
    } while (0)

namespace {

void evl_error(ScriptSpan* location, void*, C_ParserActionREIfc* act, const char* message) {
    act->AbortParse(*location, message);
}

// value x 100, rounded half up and truncated; saturates instead of wrapping.
int hundredfold(float value) {
    const float scaled = value * 100.0f + 0.5f;
    if (!(scaled > -2147483648.0f)) return INT32_MIN;
    if (!(scaled < 2147483648.0f)) return INT32_MAX;
    return static_cast<int>(scaled);
}

ParserNumber openBound(std::int32_t kind) {
    ParserNumber number;
    number.kind = kind;
    number.integer = 0;
    return number;
}

ParserEvent basicEvent(C_ParserActionREIfc* act, const ScriptSpan& idLocation, int code, int id) {
    act->SetErrorLocation(idLocation);
    void* node = act->CreateBasicEvent(code, id);
    return ParserEvent{node, act->GetEventTupleInfo(code)};
}

ParserEvent simpleEvent(C_ParserActionREIfc* act, int code) {
    void* node = act->CreateSimpleEvent(code);
    return ParserEvent{node, act->GetEventTupleInfo(code)};
}

}  // namespace
}

%initial-action {
    @$ = ScriptSpan{0, 1, 1, 0, 1, 1};
}

%union {
    std::int32_t code;
    ParserNumber number;
    const char* symbol;
    const char* text;
    ScriptTaskHeader task;
    void* node;
    ParserEvent event;
    ParserTimeWindow window;
    ParserBeforeClause before;
}

%token RESERVED_258 258
%token <code> OR 259
%token AND 260 NOT 261 ASSIGN 262
%token RESERVED_263 263
%token WORD 264
%token LINE 265 FIELD 266 ROUTE 267 POINT 268
%token <code> DIRECTION 269
%token FLOWDETECTOR 270 DISTANCE 271 MAXGAP 272 MINPERCENTAGE 273
%token DEBOUNCETIME 274 COUNTERFLOW 275 ACTIVITY 276
%token CROWDDENSITYFIELD 277 CROWDDENSITYESTIMATOR 278 SMOOTHINGTIME 279
%token MIN 280 MAX 281 RESOLUTION 282 PTZ 283
%token MOTIONDETECTOR 284 BESTFACEDETECTOR 285
%token MINCONFIDENCE 286 MINSCORE 287 SIZE 288
%token RESERVED_289 289 RESERVED_290 290
%token <number> NUMBER 291
%token <text> STRING 292
%token <code> EXTERNAL 293
%token WHERE 294
%token <code> ID_REF 295 EVENT 296
%token <code> CROSSEDLINE 297 ENTEREDFIELD 298 LEFTFIELD 299 FOLLOWEDROUTE 300
%token <code> OBJECT_IDLE 301 BESTFACE 302 OBJECT_GONE 303
%token <code> MERGED 304 SPLIT 305 APPEARED 306 DISAPPEARED 307
%token ISLOITERING 308 LOITERING 309 INSIDEFIELD 310
%token RESERVED_311 311
%token SIMILARTOCOLOR 312 DETECTEDFLOW 313 DETECTEDMOTION 314
%token <code> BEFORE 315
%token GROUPDETECTOR 316 DETECTEDGROUP 317
%token <code> GROUPINCREASED 318
%token HSV 319 COLORHISTOGRAM 320
%token <code> SIMILARITY 321 OUTLIER 322
%token SELECT 323 WITHIN 324
%token <code> VELOCITY 325 ASPECTRATIO 326 OBJECTSIZE 327 OBJECTWIDTH 328 OBJECTHEIGHT 329
%token <code> OBJECTRESOLUTION 330 CERTAINTY 331 FACEWIDTH 332 MAXFACEWIDTH 333
%token <code> RELATIVEVELOCITY 334 RELATIVEOBJECTSIZE 335 RELATIVEOBJECTWIDTH 336 RELATIVEOBJECTHEIGHT 337
%token <code> HAS_PROPERTY 338
%token HASCLASS 339 HASSUBCLASS 340 HADCLASS 341
%token <code> CLASS_NAME 342
%token MODE 343
%token <code> WRAP_MODE 344 HISTORY_MODE 345
%token <task> TASK_BEGIN 346
%token RADIUS 347 TIME 348 EQ 349 NE 350
%token RESERVED_351 351 RESERVED_352 352
%token <symbol> IDENTIFIER 353
%token <code> FIRST 354 SECOND 355
%token <code> OBJECTSINFIELD 356 OBJECTSINSTATE 357 OBJECTSONSCREEN 358
%token <code> CHANGE_KIND 359 TAMPER_EVENT 360
%token <code> OBJECTSTATE 361 SIMPLESTATE 362
%token TRUE 363 FALSE 364 ESTIMATEDCROWDDENSITY 365
%token TASK_END 366
%token <code> COUNTER 367
%token TEXT 368 TOPLEFT 369 RGB 370 TIMEINTERVAL 371
%token WITH 372 AGGREGATIONTIME 373 SETRELATION 374
%token <code> RELATION_KIND 375
%token POINT_SET 376
%token <code> POINT_KIND 377

%left OR
%left AND
%precedence WITHIN
%precedence NOT
%left '+' '-'

%type <node> statements statement task_marker
%type <node> geometry_definition detector_definition counter_definition event_definition state_definition
%type <code> resolution_items resolution_item
%type <code> point point_list route_points route_point
%type <number> distance
%type <code> line_options line_option field_options field_option route_options route_option
%type <code> direction_option max_gap min_percentage debounce_time smoothing_time aggregation_time
%type <code> ptz_option point_set_option group_mode flow_direction second_flow_direction
%type <code> velocity_option activity_option size_option min_confidence min_score
%type <code> field_reference crowd_field crowd_timing
%type <code> hsv_list hsv_colour similarity_options similarity_option
%type <node> counter_options counter_option counter_limit counter_setting counter_display
%type <node> counter_text counter_position counter_colour
%type <code> external_flag state_kind id_ref tuple_side class_list
%type <code> with_clause timing_options timing_option
%type <event> basic_event event_expr
%type <node> select_clause where_clause attribute_ref attribute_option
%type <before> before_clause
%type <window> time_window
%type <node> condition condition_atom value_expr range
%type <number> lower_bound bound upper_bound

%%

/* Script and statements. */

script
    : %empty                                { act->EmptyScriptDone(); }
    | resolution_statement                  { act->EmptyScriptDone(); }
    | resolution_statement statements       { act->StatementDone($2); }
    | statements                            { act->StatementDone($1); }
    | error                                 { act->SyntaxError(@1); }
    ;

resolution_statement
    : RESOLUTION ASSIGN '{' resolution_items '}' ';'
        { act->SetStatementStart(@$); act->EndResolution($4); }
    ;

resolution_items
    : resolution_item                       { $$ = act->BeginResolutionItems($1); }
    | resolution_items resolution_item      { $$ = act->AddResolutionItem($1, $2); }
    | resolution_items error                { act->SyntaxError(@2); $$ = $1; }
    ;

resolution_item
    : MIN '(' NUMBER ',' NUMBER ')'
        { const float x = act->GetNumber($3); const float y = act->GetNumber($5); $$ = act->SetResolutionMin(x, y); }
    | MAX '(' NUMBER ',' NUMBER ')'
        { const float x = act->GetNumber($3); const float y = act->GetNumber($5); $$ = act->SetResolutionMax(x, y); }
    ;

statements
    : statement                             { $$ = act->DefinitionDone($1); }
    | statements statement                  { $$ = act->RuleDone($1, $2); }
    | statements error                      { act->SyntaxError(@2); $$ = $1; }
    ;

statement
    : event_definition ';'                  { act->SetStatementStart(@1); $$ = act->EventStatementDone($1); }
    | state_definition ';'                  { act->SetStatementStart(@1); $$ = act->StateStatementDone($1); }
    | geometry_definition ';'               { act->SetStatementStart(@1); $$ = act->AddGeometry($1); }
    | detector_definition ';'               { act->SetStatementStart(@1); $$ = act->GeometryStatementDone($1); }
    | counter_definition ';'                { act->SetStatementStart(@1); $$ = act->CounterStatementDone($1); }
    | task_marker
    | error ';'                             { act->SetStatementStart(@1); act->SyntaxError(@$); $$ = nullptr; }
    ;

task_marker
    : TASK_BEGIN                            { act->BeginTask(@$, $1.type, $1.version, $1.id, $1.name); $$ = nullptr; }
    | TASK_END                              { act->EndTask(@$); $$ = nullptr; }
    ;

/* Geometry definitions. */

geometry_definition
    : LINE id_ref ASSIGN '{' point point_list line_options '}'
        { act->SetErrorLocation(@2); $$ = act->CreateLine($2, $5, $6, $7); }
    | FIELD id_ref ASSIGN '{' point point point_list field_options '}'
        { act->SetErrorLocation(@2); $$ = act->CreateField($2, $5, $6, $7, $8); }
    | ROUTE id_ref ASSIGN '{' route_points route_options '}'
        { act->SetErrorLocation(@2); $$ = act->CreateRoute($2, $5, $6); }
    ;

point
    : POINT '(' NUMBER ',' NUMBER ')'
        {
            act->SetErrorLocation(@$);
            const float x = act->GetNumber($3);
            const float y = act->GetNumber($5);
            $$ = act->AddPoint(x, y);
        }
    ;

point_list
    : point                                 { $$ = act->BeginPointList($1); }
    | point_list point                      { $$ = act->AddPointToList($1, $2); }
    ;

route_points
    : route_point route_point               { $$ = act->BeginRoutePoints($1, $2); }
    | route_points route_point              { $$ = act->AddRoutePoint($1, $2); }
    ;

route_point
    : point distance                        { $$ = act->AddDistance($1, act->GetNumber($2)); }
    ;

distance
    : DISTANCE '(' NUMBER ')'               { $$ = $3; }
    ;

line_options
    : %empty                                { $$ = 0; }
    | line_options line_option              { $$ = act->AddLineOption($1, $2); }
    ;

line_option
    : direction_option
    | debounce_time
    | ptz_option
    | point_set_option
    ;

field_options
    : %empty                                { $$ = 0; }
    | field_options field_option            { $$ = act->AddFieldOption($1, $2); }
    ;

field_option
    : debounce_time
    | point_set_option
    | ptz_option
    | SETRELATION '(' RELATION_KIND ')'     { $$ = act->SetObjectRelation($3); }
    ;

route_options
    : %empty                                { $$ = 0; }
    | route_options route_option            { $$ = act->AddRouteOption($1, $2); }
    ;

route_option
    : direction_option
    | max_gap
    | min_percentage
    | ptz_option
    | point_set_option
    ;

direction_option
    : DIRECTION '(' NUMBER ')'              { $$ = act->SetDirection(act->GetUnsigned($3)); }
    ;

max_gap
    : MAXGAP '(' NUMBER ')'                 { $$ = act->SetMaxGap(act->GetUnsigned($3)); }
    ;

min_percentage
    : MINPERCENTAGE '(' NUMBER ')'          { $$ = act->SetMinPercentage(act->GetUnsigned($3)); }
    ;

debounce_time
    : DEBOUNCETIME '(' NUMBER ')'           { $$ = act->SetDebounceTime(act->GetMilliseconds($3)); }
    ;

smoothing_time
    : SMOOTHINGTIME '(' NUMBER ')'          { $$ = act->SetSmoothingTime(act->GetMilliseconds($3)); }
    ;

aggregation_time
    : AGGREGATIONTIME '(' NUMBER ')'        { $$ = act->SetAggregationTime(act->GetMilliseconds($3)); }
    ;

ptz_option
    : PTZ '(' NUMBER ',' NUMBER ',' NUMBER ')'
        {
            const float pan = act->GetNumber($3);
            const float tilt = act->GetNumber($5);
            const float zoom = act->GetNumber($7);
            $$ = act->SetPTZ(pan, tilt, zoom);
        }
    ;

point_set_option
    : POINT_SET '(' POINT_KIND ')'          { $$ = act->SetObjectSet($3); }
    ;

/* Detector definitions. */

detector_definition
    : LOITERING id_ref ASSIGN '{' RADIUS '(' NUMBER ')' TIME '(' NUMBER ')' '}'
        {
            act->SetErrorLocation(@2);
            const int radius = hundredfold(act->GetNumber($7));
            const std::uint32_t ms = act->GetMilliseconds($11);
            $$ = act->CreateLoitering($2, radius, ms);
        }
    | COLORHISTOGRAM id_ref ASSIGN '{' hsv_list similarity_options '}'
        { act->SetErrorLocation(@2); $$ = act->CreateColorHistogram($2, $5, $6); }
    | FLOWDETECTOR id_ref ASSIGN '{' velocity_option activity_option field_reference '}'
        { act->SetErrorLocation(@2); $$ = act->CreateFlowDetector($2); }
    | FLOWDETECTOR id_ref ASSIGN '{' flow_direction second_flow_direction velocity_option activity_option
      field_reference '}'
        { act->SetErrorLocation(@2); $$ = act->CreateFlowDetector($2); }
    | FLOWDETECTOR id_ref ASSIGN '{' COUNTERFLOW '(' NUMBER ',' NUMBER ')' velocity_option activity_option
      field_reference '}'
        { act->SetErrorLocation(@2); $$ = act->CreateFlowDetectorWithFlow($2, $7, $9); }
    | CROWDDENSITYESTIMATOR id_ref ASSIGN '{' activity_option crowd_field crowd_timing '}'
        { act->SetErrorLocation(@2); $$ = act->CreateCrowdDensityEstimator($2); }
    | MOTIONDETECTOR id_ref ASSIGN '{' activity_option size_option field_reference '}'
        { act->SetErrorLocation(@2); $$ = act->CreateMotionDetector($2); }
    | BESTFACEDETECTOR id_ref ASSIGN '{' min_confidence min_score size_option field_reference '}'
        { act->SetErrorLocation(@2); $$ = act->CreateBestFaceDetector($2); }
    | GROUPDETECTOR id_ref ASSIGN '{' RADIUS '(' NUMBER ')' TIME '(' NUMBER ')' SIZE '(' NUMBER ')' group_mode '}'
        {
            act->SetErrorLocation(@2);
            const int radius = hundredfold(act->GetNumber($7));
            const std::uint32_t ms = act->GetMilliseconds($11);
            const std::uint32_t size = act->GetUnsigned($15);
            $$ = act->CreateGroupDetector($2, radius, ms, size);
        }
    ;

group_mode
    : %empty                                { $$ = 0; }
    | MODE '(' HISTORY_MODE ')'             { $$ = act->SetGroupMode($3); }
    ;

flow_direction
    : DIRECTION '(' NUMBER ',' NUMBER ')'   { $$ = act->SetFlowDirection($3, $5); }
    ;

second_flow_direction
    : %empty                                { $$ = 0; }
    | DIRECTION '(' NUMBER ',' NUMBER ')'   { $$ = act->SetSecondFlowDirection($3, $5); }
    ;

velocity_option
    : %empty                                { $$ = 0; }
    | VELOCITY '(' lower_bound ',' upper_bound ')' { $$ = act->SetVelocityRange($3, $5); }
    ;

activity_option
    : %empty                                { $$ = 0; }
    | ACTIVITY '(' lower_bound ',' upper_bound ')' { $$ = act->SetActivityRange($3, $5); }
    ;

size_option
    : %empty                                { $$ = 0; }
    | SIZE '(' lower_bound ',' upper_bound ')' { $$ = act->SetSizeRange($3, $5); }
    ;

min_confidence
    : %empty                                { $$ = 0; }
    | MINCONFIDENCE '(' bound ')'           { $$ = act->SetMinConfidence($3); }
    ;

min_score
    : %empty                                { $$ = 0; }
    | MINSCORE '(' bound ')'                { $$ = act->SetMinScore($3); }
    ;

field_reference
    : %empty                                { $$ = 0; }
    | FIELD id_ref                          { $$ = act->SetFieldReference($2); }
    ;

crowd_field
    : %empty                                { $$ = 0; }
    | CROWDDENSITYFIELD id_ref              { $$ = act->BeginCrowdDensityField($2); }
    ;

crowd_timing
    : %empty                                { $$ = 0; }
    | debounce_time
    | smoothing_time
    ;

hsv_list
    : hsv_colour                            { $$ = act->BeginColors($1); }
    | hsv_list hsv_colour                   { act->SetErrorLocation(@2); $$ = act->EndColors($1, $2); }
    ;

hsv_colour
    : HSV '(' NUMBER ',' NUMBER ',' NUMBER ')'
        {
            act->SetErrorLocation(@$);
            const std::uint32_t h = act->GetUnsigned($3);
            const std::uint32_t s = act->GetUnsigned($5);
            const std::uint32_t v = act->GetUnsigned($7);
            $$ = act->AddColor(h, s, v, 1);
        }
    | HSV '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'
        {
            act->SetErrorLocation(@$);
            const std::uint32_t h = act->GetUnsigned($3);
            const std::uint32_t s = act->GetUnsigned($5);
            const std::uint32_t v = act->GetUnsigned($7);
            const std::uint32_t weight = act->GetUnsigned($9);
            $$ = act->AddColor(h, s, v, weight);
        }
    ;

similarity_options
    : %empty                                { $$ = 0; }
    | similarity_options similarity_option  { $$ = act->AddSimilarityOption($1, $2); }
    ;

similarity_option
    : SIMILARITY '(' NUMBER ')'             { act->SetErrorLocation(@3); $$ = act->SetColorSimilarity($1, act->GetHundredths($3)); }
    | OUTLIER '(' NUMBER ')'                { act->SetErrorLocation(@3); $$ = act->SetColorSimilarity($1, act->GetHundredths($3)); }
    ;

/* Counter definitions. */

counter_definition
    : external_flag COUNTER id_ref ASSIGN '{' basic_event counter_options '}'
        { act->SetErrorLocation(@3); $$ = act->SetCounterState($3, $6.node, $1); }
    | external_flag COUNTER id_ref ASSIGN '{' value_expr counter_options '}'
        { act->SetErrorLocation(@3); $$ = act->CreateCounter($3, $6, $1); }
    ;

counter_options
    : %empty                                { act->SetErrorLocation(@$); act->SetDefinitionLocation(@$); $$ = nullptr; }
    | counter_options counter_option        { $$ = act->AppendCounterOption($1, $2); }
    ;

counter_option
    : counter_limit                         { $$ = act->AddCounterOption($1); }
    | counter_setting                       { $$ = act->AddCounterOption($1); }
    | counter_display                       { $$ = act->AddCounterOption($1); }
    ;

counter_limit
    : WITHIN range                          { $$ = act->CreateLimitOption($2); }
    ;

counter_setting
    : TIMEINTERVAL '(' NUMBER ')'           { $$ = act->SetTimeInterval(act->GetUnsigned($3)); }
    | MODE '(' WRAP_MODE ')'                { $$ = act->SetCounterMode($3); }
    ;

counter_display
    : counter_text                          { $$ = act->AddCounterDisplay($1); }
    | counter_position                      { $$ = act->AddCounterDisplay($1); }
    | counter_colour                        { $$ = act->AddCounterDisplay($1); }
    ;

counter_text
    : TEXT '(' '"' STRING '"' ')'           { $$ = act->SetText($4); }
    ;

counter_position
    : TOPLEFT '(' NUMBER ',' NUMBER ')'
        {
            act->SetErrorLocation(@$);
            const float x = act->GetNumber($3);
            const float y = act->GetNumber($5);
            $$ = act->SetTopLeft(x, y);
        }
    ;

counter_colour
    : RGB '(' NUMBER ',' NUMBER ',' NUMBER ')'
        {
            const std::uint8_t r = act->GetByte($3);
            const std::uint8_t g = act->GetByte($5);
            const std::uint8_t b = act->GetByte($7);
            $$ = act->SetRGB(r, g, b);
        }
    ;

/* Events and states. */

external_flag
    : %empty                                { $$ = 0; }
    | EXTERNAL                              { $$ = 1; }
    ;

event_definition
    : external_flag EVENT id_ref ASSIGN event_expr
        { act->SetErrorLocation(@3); $$ = act->CreateEvent(2, $3, $5.node, $1); }
    ;

state_definition
    : external_flag state_kind id_ref ASSIGN
        {
            act->SetFirstTuple(act->GetStateTupleInfo($2));
            act->SetSecondTuple(nullptr);
            act->SetTupleCount(1);
        }
      condition with_clause
        { act->SetErrorLocation(@3); $$ = act->CreateState($2, $3, $6, $1); }
    ;

state_kind
    : OBJECTSTATE                           { $$ = 128; }
    | SIMPLESTATE                           { $$ = 129; }
    ;

with_clause
    : %empty                                { $$ = 0; }
    | WITH timing_options                   { $$ = act->SetWithClause($2); }
    ;

timing_options
    : timing_option                         { $$ = act->AddTimingOption($1); }
    | timing_options timing_option          { $$ = act->AddTimingOption($2); }
    ;

timing_option
    : debounce_time
    | aggregation_time
    ;

basic_event
    : CROSSEDLINE id_ref                    { $$ = basicEvent(act, @2, $1, $2); }
    | ENTEREDFIELD id_ref                   { $$ = basicEvent(act, @2, $1, $2); }
    | LEFTFIELD id_ref                      { $$ = basicEvent(act, @2, $1, $2); }
    | FOLLOWEDROUTE id_ref                  { $$ = basicEvent(act, @2, $1, $2); }
    | BESTFACE id_ref                       { $$ = basicEvent(act, @2, $1, $2); }
    | EVENT id_ref                          { $$ = basicEvent(act, @2, $1, $2); }
    | OBJECT_IDLE                           { $$ = simpleEvent(act, $1); }
    | BESTFACE                              { $$ = simpleEvent(act, $1); }
    | OBJECT_GONE                           { $$ = simpleEvent(act, $1); }
    | MERGED                                { $$ = simpleEvent(act, $1); }
    | SPLIT                                 { $$ = simpleEvent(act, $1); }
    | APPEARED                              { $$ = simpleEvent(act, $1); }
    | DISAPPEARED                           { $$ = simpleEvent(act, $1); }
    ;

id_ref
    : ID_REF
    ;

event_expr
    : basic_event
    | CHANGE_KIND state_kind id_ref
        {
            act->SetErrorLocation(@3);
            void* node = act->CreateChangingState($1, $2, $3);
            $$ = ParserEvent{node, act->GetStateTupleInfo($2)};
        }
    | '{' event_expr before_clause event_expr
        {
            act->SetFirstTuple($2.tuple);
            act->SetSecondTuple($4.tuple);
            act->SetTupleCount(2);
        }
      where_clause select_clause '}'
        {
            void* node = act->CreateBeforeExpr($2.node, $3.window.lower, $3.window.upper, $3.negated, $4.node, $6, $7);
            $$ = ParserEvent{node, $4.tuple};
        }
    | event_expr OR event_expr              { $$ = ParserEvent{act->CreateOrExpr($1.node, $3.node), $1.tuple}; }
    | '{' event_expr
        {
            act->SetTupleCount(1);
            act->SetFirstTuple($2.tuple);
            act->SetSecondTuple(nullptr);
        }
      where_clause select_clause '}'
        { $$ = ParserEvent{act->CreateWhereExpr($2.node, $4, $5), $2.tuple}; }
    ;

select_clause
    : %empty                                { $$ = nullptr; }
    ;

before_clause
    : BEFORE time_window                    { $$ = ParserBeforeClause{$2, 0}; }
    | NOT BEFORE time_window                { $$ = ParserBeforeClause{$3, 1}; }
    ;

time_window
    : %empty                                { $$ = ParserTimeWindow{0, 0}; }
    | '(' lower_bound ',' upper_bound ')'
        {
            const std::uint32_t upper = act->GetMilliseconds($4);
            const std::uint32_t lower = act->GetMilliseconds($2);
            $$ = ParserTimeWindow{upper, lower};
        }
    ;

where_clause
    : %empty                                { $$ = nullptr; }
    | WHERE condition                       { $$ = $2; }
    ;

attribute_ref
    : tuple_side '.' IDENTIFIER             { $$ = act->ResolveAttribute($1, $3); }
    | IDENTIFIER                            { $$ = act->ResolveAttribute(0, $1); }
    ;

tuple_side
    : FIRST
    | SECOND
    ;

attribute_option
    : %empty                                { $$ = nullptr; }
    | '(' attribute_ref ')'                 { $$ = $2; }
    ;

/* Conditions and values. */

condition
    : condition_atom
    | event_expr WITHIN range               { $$ = act->CreatePassedEventExpr($1.node, $3); }
    | condition WITHIN range                { $$ = act->CreateTriggerExpr($1, $3); }
    | value_expr WITHIN range               { $$ = act->CreateWithinExpr($1, $3); }
    | condition AND condition               { $$ = act->CreateAndCond($1, $3); }
    | condition OR condition                { $$ = act->CreateOrCond($1, $3); }
    | value_expr EQ value_expr              { $$ = act->CreateEqualCond($1, $3); }
    | value_expr NE value_expr              { $$ = act->CreateUnequalCond($1, $3); }
    | NOT condition                         { $$ = act->CreateNotCond($2); }
    | '(' condition ')'                     { $$ = $2; }
    ;

condition_atom
    : INSIDEFIELD id_ref attribute_option   { act->SetErrorLocation(@2); $$ = act->CreateInsideFieldExpr($2, $3); }
    | DETECTEDFLOW id_ref                   { act->SetErrorLocation(@2); $$ = act->CreateDetectedFlow($2); }
    | DETECTEDMOTION id_ref                 { act->SetErrorLocation(@2); $$ = act->CreateDetectedMotion($2); }
    | ESTIMATEDCROWDDENSITY id_ref          { act->SetErrorLocation(@2); $$ = act->CreateEstimatedCrowdDensity($2); }
    | ISLOITERING id_ref attribute_option   { act->SetErrorLocation(@2); $$ = act->CreateLoiteringExpr($2, $3); }
    | SIMILARTOCOLOR id_ref attribute_option { act->SetErrorLocation(@2); $$ = act->CreateSimilarToColor($2, $3); }
    | OBJECTSTATE id_ref attribute_option   { act->SetErrorLocation(@2); $$ = act->CreateObjectStateExpr($2, $3); }
    | DETECTEDGROUP id_ref attribute_option { act->SetErrorLocation(@2); $$ = act->CreateGroupExpr($2, $3); }
    | HAS_PROPERTY attribute_option         { act->SetErrorLocation(@1); $$ = act->CreateHasAttributeExpr($1, $2); }
    | HASCLASS '(' class_list ')'           { act->SetErrorLocation(@1); $$ = act->CreateHasClassExpr($3); }
    | HADCLASS '(' class_list ')'           { act->SetErrorLocation(@1); $$ = act->CreateHadClassExpr($3); }
    | HASSUBCLASS '(' CLASS_NAME ',' range ')'
        { act->SetErrorLocation(@1); $$ = act->CreateHasSubclassRangeExpr($3, $5); }
    | HASSUBCLASS '(' CLASS_NAME ',' NUMBER ')'
        { act->SetErrorLocation(@1); $$ = act->CreateHasSubclassValueExpr($3, $5); }
    | HASSUBCLASS '(' CLASS_NAME ',' CLASS_NAME ')'
        { act->SetErrorLocation(@1); $$ = act->CreateHasSubclassClassExpr($3, $5); }
    | TAMPER_EVENT                          { $$ = act->CreateTamperState($1); }
    | SIMPLESTATE id_ref                    { act->SetErrorLocation(@2); $$ = act->CreateSimpleStateExpr($2); }
    | TRUE                                  { $$ = act->CreateConstantExpr(1); }
    | FALSE                                 { $$ = act->CreateConstantExpr(0); }
    ;

class_list
    : CLASS_NAME
    | class_list CLASS_NAME                 { $$ = $1 | $2; }
    ;

value_expr
    : VELOCITY attribute_option             { $$ = act->CreateAttributeExpr($1, $2); }
    | DIRECTION attribute_option            { $$ = act->CreateAttributeExpr($1, $2); }
    | ASPECTRATIO attribute_option          { $$ = act->CreateAttributeExpr($1, $2); }
    | OBJECTSIZE attribute_option           { $$ = act->CreateAttributeExpr($1, $2); }
    | OBJECTWIDTH attribute_option          { $$ = act->CreateAttributeExpr($1, $2); }
    | OBJECTHEIGHT attribute_option         { $$ = act->CreateAttributeExpr($1, $2); }
    | RELATIVEOBJECTWIDTH attribute_option  { $$ = act->CreateAttributeExpr($1, $2); }
    | RELATIVEOBJECTHEIGHT attribute_option { $$ = act->CreateAttributeExpr($1, $2); }
    | FACEWIDTH attribute_option            { $$ = act->CreateAttributeExpr($1, $2); }
    | MAXFACEWIDTH attribute_option         { $$ = act->CreateAttributeExpr($1, $2); }
    | OBJECTRESOLUTION attribute_option     { $$ = act->CreateAttributeExpr($1, $2); }
    | CERTAINTY attribute_option            { $$ = act->CreateAttributeExpr($1, $2); }
    | RELATIVEVELOCITY attribute_option     { $$ = act->CreateAttributeExpr($1, $2); }
    | RELATIVEOBJECTSIZE attribute_option   { $$ = act->CreateAttributeExpr($1, $2); }
    | OBJECTSINSTATE id_ref                 { act->SetErrorLocation(@2); $$ = act->CreateStateExpr($1, $2); }
    | OBJECTSINFIELD id_ref                 { act->SetErrorLocation(@2); $$ = act->CreateStateExpr($1, $2); }
    | OBJECTSONSCREEN                       { $$ = act->CreateStateExpr(133, 0); }
    | attribute_ref
    | NUMBER                                { $$ = act->CreateConstantNode($1); }
    | COUNTER id_ref                        { act->SetErrorLocation(@2); $$ = act->CreateCounterExpr(135, $2); }
    | value_expr '+' value_expr             { $$ = act->CreateAddNumExpr($1, $3); }
    | value_expr '-' value_expr             { $$ = act->CreateSubtractNumExpr($1, $3); }
    | '(' value_expr ')'                    { $$ = $2; }
    ;

range
    : '(' lower_bound ',' upper_bound ')'   { $$ = act->CreateRange($2, $4); }
    ;

lower_bound
    : NUMBER
    | '*'                                   { $$ = openBound(ParserNumber::kOpenLow); }
    ;

bound
    : NUMBER
    | '*'                                   { $$ = openBound(ParserNumber::kOpenLow); }
    ;

upper_bound
    : NUMBER
    | '*'                                   { $$ = openBound(ParserNumber::kOpenHigh); }
    ;

%%
