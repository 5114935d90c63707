#include "zeitgeist/rubyinterpreter.h"

#include <ruby/io.h>

#include <atomic>
#include <climits>
#include <csignal>

#include "salt/decimal.h"
#include "zeitgeist/asan.h"
#include "zeitgeist/parameterlist.h"

namespace zeitgeist {
namespace ruby {

namespace {

ScriptServer* gActive = nullptr;

// The process's standard output and error as Ruby streams, as the interpreter made them (written
// once by EnsureStarted): a script may point $stdout and $stderr elsewhere after writing to them.
VALUE gStandardOut = Qnil;
VALUE gStandardError = Qnil;

// Ruby installs handlers for these; the framework keeps the process's own dispositions (SIGINT
// belongs to the application, SIGTERM must still end the process).
const int kKeptSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};
const size_t kKeptCount = sizeof(kKeptSignals) / sizeof(kKeptSignals[0]);

// Per signal number, whether it arrived while the interpreter started (written by HoldSignal,
// read and cleared by EnsureStarted once the process's own dispositions are back).
volatile std::sig_atomic_t gHeldSignals[NSIG];

void HoldSignal(int signal, siginfo_t*, void*) {
    gHeldSignals[signal] = 1;
}

// SIGINTs that arrived in a CallScope, counted by CountSigInt on their way to Ruby's handler.
std::atomic<unsigned> gCountedSigInts{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");
// How many of the counted SIGINTs Ruby has acted on, as far as known (main thread).
unsigned gSettledSigInts = 0;
// Ruby's SIGINT disposition, which CountSigInt passes every signal on to (written by CallScope
// while CountSigInt is not in place).
struct sigaction gRubySigInt;

void CountSigInt(int signal, siginfo_t* info, void* context) {
    // Ruby's handler first: it marks the main thread as interrupted before the count grows.
    if ((gRubySigInt.sa_flags & SA_SIGINFO) != 0) {
        gRubySigInt.sa_sigaction(signal, info, context);
    } else {
        gRubySigInt.sa_handler(signal);
    }
    gCountedSigInts.fetch_add(1);
}

// Whether a counted SIGINT still waits in Ruby's queue of trapped signals. Ruby clears the main
// thread's interrupt mark when it acts on its queue; a child's exit sets that mark as well, but
// does not count.
bool CountedSigIntQueued() {
    const unsigned counted = gCountedSigInts.load();
    if (counted == gSettledSigInts) return false;
    if (rb_thread_interrupted(rb_thread_current()) != 0) return true;
    gSettledSigInts = counted;
    return false;
}

// Arrays nested deeper than this are refused: the conversion recurses once per level.
const int kMaxListDepth = 64;

struct EvalArgs {
    const std::string* code;
    const std::string* fileName;
    GCValue* result;
    bool exactText;
};

// A String or Symbol as its text, an Integer as its decimal digits, a Float as the shortest text
// that reads back to the same double; nil for any other value.
GCValue ToExactText(VALUE value) {
    if (RB_FIXNUM_P(value)) return GCValue(ToString(rb_fix2str(value, 10)));
    if (RB_TYPE_P(value, T_BIGNUM)) return GCValue(ToString(rb_big2str(value, 10)));
    if (RB_FLOAT_TYPE_P(value)) return GCValue(salt::ShortestText(RFLOAT_VALUE(value)));
    if (RB_TYPE_P(value, T_SYMBOL) || RB_TYPE_P(value, T_STRING)) return ToGCValue(value);
    return GCValue();
}

// Ruby's own INT handling while scripts or their at_exit blocks run: Ctrl-C raises Interrupt in
// one that loops, and an INT trap of an earlier script is gone.
VALUE UseRubysSigInt(VALUE) {
    return rb_funcall(rb_mKernel, rb_intern("trap"), 2, rb_str_new_cstr("INT"),
                      rb_str_new_cstr("DEFAULT"));
}

// Everything that may raise, the conversion of the result included, runs under rb_protect.
VALUE DoEval(VALUE data) {
    const EvalArgs* args = reinterpret_cast<const EvalArgs*>(data);
    UseRubysSigInt(Qnil);
    const VALUE code = rb_utf8_str_new(args->code->data(), static_cast<long>(args->code->size()));
    const VALUE fileName =
        rb_utf8_str_new(args->fileName->data(), static_cast<long>(args->fileName->size()));
    const VALUE binding = rb_const_get(rb_cObject, rb_intern("TOPLEVEL_BINDING"));
    const VALUE value =
        rb_funcall(rb_mKernel, rb_intern("eval"), 4, code, binding, fileName, INT2FIX(1));
    *args->result = args->exactText ? ToExactText(value) : ToGCValue(value);
    return Qnil;
}

// A stream the script closed has nothing left to write; an object other than an IO that a script
// made $stdout or $stderr need not have flush.
void FlushStream(VALUE stream) {
    static const ID flush = rb_intern("flush");
    if (RB_TYPE_P(stream, T_FILE)) {
        const rb_io_t* io = RFILE(stream)->fptr;
        if (io != nullptr && io->fd >= 0) rb_io_flush(stream);
    } else if (rb_respond_to(stream, flush) != 0) {
        rb_funcall(stream, flush, 0);
    }
}

// The error of an rb_protect that caught a raise (nil if Ruby has none), cleared for the next.
VALUE TakeError() {
    ForgetUnwoundFrames();
    const VALUE err = rb_errinfo();
    rb_set_errinfo(Qnil);
    return err;
}

bool IsInterrupt(VALUE err) {
    return !NIL_P(err) && rb_obj_is_kind_of(err, rb_eInterrupt) == Qtrue;
}

// Ruby's last end proc (registered first): runs after the scripts' at_exit blocks, when Finish
// ends the interpreter.
void AfterAtExitBlocks(VALUE) {
    // While Ctrl-C still raises Interrupt, which also ends a write that a full pipe holds up.
    int state = 0;
    rb_protect(FlushOutput, Qnil, &state);
    if (state != 0) TakeError();
    // Ruby's finalization of its objects comes next, with SIGINT ignored; it would put the
    // system's default in place of Ruby's own handler, and a Ctrl-C would end the process by the
    // signal.
    signal(SIGINT, SIG_IGN);
}

VALUE DoSetUpScripts(VALUE) {
    DefineBridge();
    rb_set_end_proc(AfterAtExitBlocks, Qnil);
    return Qnil;
}

VALUE DoFinish(VALUE) {
    ruby_finalize();
    return Qnil;
}

VALUE DescribeError(VALUE err) {
    const VALUE opts = rb_hash_new();
    rb_hash_aset(opts, ID2SYM(rb_intern("highlight")), Qfalse);
    return rb_funcallv_kw(err, rb_intern("full_message"), 1, &opts, RB_PASS_KEYWORDS);
}

}  // namespace

VALUE FlushOutput(VALUE) {
    const VALUE streams[] = {rb_gv_get("$stdout"), rb_gv_get("$stderr"), gStandardOut,
                             gStandardError};
    for (const VALUE stream : streams) FlushStream(stream);
    return Qnil;
}

void ForgetUnwoundFrames() {
#ifdef ZEITGEIST_ASAN
    // Deeper than any eval and parse of a script gets; the marks below it were never ours.
    constexpr size_t kUnwoundBytes = 1 << 20;
    char here = 0;
    Unpoison(&here - kUnwoundBytes, kUnwoundBytes);
#endif
}

void PrepareToRaise() {
#ifdef ZEITGEIST_ASAN
    __asan_handle_no_return();
#endif
}

std::string ToString(VALUE str) {
    return std::string(RSTRING_PTR(str), static_cast<size_t>(RSTRING_LEN(str)));
}

void EnsureStarted() {
    static bool started = false;
    if (started) return;
    started = true;

    // Ruby's start puts its own handlers in place of the system's defaults, and what they catch
    // would wait for a script or be lost. Handlers of ours hold the signals instead (Ruby keeps a
    // handler it finds), and each one held is raised again once the process's own are back.
    struct sigaction hold {};
    hold.sa_sigaction = HoldSignal;
    hold.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&hold.sa_mask);
    struct sigaction saved[kKeptCount];
    for (size_t i = 0; i < kKeptCount; ++i) sigaction(kKeptSignals[i], &hold, &saved[i]);

    ruby_init();
    gStandardOut = rb_stdout;
    gStandardError = rb_stderr;
    rb_gc_register_address(&gStandardOut);
    rb_gc_register_address(&gStandardError);
    // The option pass loads Ruby's built-in library and encodings; its empty program never runs.
    static char name[] = "korvanti";
    // Neither gems nor RUBYOPT from the environment: the scripts need only the core library.
    static char noGems[] = "--disable=gems,rubyopt";
    static char exec[] = "-e";
    static char empty[] = "";
    static char* argv[] = {name, noGems, exec, empty};
    ruby_options(4, argv);
    ruby_script(name);

    for (size_t i = 0; i < kKeptCount; ++i) sigaction(kKeptSignals[i], &saved[i], nullptr);
    for (const int signal : kKeptSignals) {
        if (gHeldSignals[signal] == 0) continue;
        gHeldSignals[signal] = 0;
        raise(signal);
    }

    int state = 0;
    rb_protect(DoSetUpScripts, Qnil, &state);
    if (state != 0) {
        ForgetUnwoundFrames();
        rb_set_errinfo(Qnil);
    }
}

void Finish() {
    struct sigaction programSigInt;
    sigaction(SIGINT, nullptr, &programSigInt);
    int state = 0;
    rb_protect(UseRubysSigInt, Qnil, &state);
    if (state != 0) TakeError();
    rb_protect(DoFinish, Qnil, &state);
    // Ruby reports the errors of the at_exit blocks itself, unwinding to its own frames below ours.
    ForgetUnwoundFrames();
    sigaction(SIGINT, &programSigInt, nullptr);
}

bool Eval(const std::string& code, const std::string& fileName, GCValue& result, std::string& error,
          bool exactText) {
    EnsureStarted();
    // The process's SIGINT disposition is Ruby's only while the script runs.
    struct sigaction outerSigInt;
    sigaction(SIGINT, nullptr, &outerSigInt);
    GCValue value;
    EvalArgs args{&code, &fileName, &value, exactText};
    int state = 0;
    rb_protect(DoEval, reinterpret_cast<VALUE>(&args), &state);
    VALUE err = state == 0 ? Qnil : TakeError();
    // However the script ended, and while Ctrl-C still raises Interrupt: it also ends a write that
    // a full pipe holds up.
    int flushState = 0;
    rb_protect(FlushOutput, Qnil, &flushState);
    if (flushState != 0) {
        const VALUE flushError = TakeError();
        // The script's own error says more than a failed write, but a Ctrl-C is acted on.
        if (state == 0 || IsInterrupt(flushError)) {
            state = flushState;
            err = flushError;
        }
    }
    sigaction(SIGINT, &outerSigInt, nullptr);
    if (state == 0) {
        result = value;
        return true;
    }
    const VALUE text = NIL_P(err) ? Qnil : rb_protect(DescribeError, err, &state);
    if (state != 0) ForgetUnwoundFrames();
    if (NIL_P(err) || state != 0 || !RB_TYPE_P(text, T_STRING)) {
        rb_set_errinfo(Qnil);
        error = "unknown Ruby error";
    } else {
        error = ToString(text);
    }
    // The first line names the innermost place and the error; the rest is backtrace.
    error = error.substr(0, error.find('\n'));
    // A Ctrl-C that ended the script is the process's to act on, as if no script had run; raised
    // last, as an eval inside a script hands it to Ruby again, and Ruby code run before it here
    // would take it.
    if (IsInterrupt(err)) raise(SIGINT);
    return false;
}

ActiveScope::ActiveScope(ScriptServer* server) : mPrevious(gActive) {
    gActive = server;
}

ActiveScope::~ActiveScope() {
    gActive = mPrevious;
    // With the outermost script over, a Ctrl-C counted for it is no longer pending for C++ code.
    if (gActive == nullptr) gSettledSigInts = gCountedSigInts.load();
}

ScriptServer* Active() {
    return gActive;
}

CallScope::CallScope() {
    sigaction(SIGINT, nullptr, &mFound);
    // Ruby's handler is in place unless the script chose the system's default or to ignore; an
    // outer scope's counting handler stays.
    if (mFound.sa_handler == SIG_DFL || mFound.sa_handler == SIG_IGN ||
        ((mFound.sa_flags & SA_SIGINFO) != 0 && mFound.sa_sigaction == CountSigInt))
        return;
    mOuterTarget = gRubySigInt;
    gRubySigInt = mFound;
    struct sigaction count = mFound;
    count.sa_sigaction = CountSigInt;
    count.sa_flags |= SA_SIGINFO;
    mCounting = sigaction(SIGINT, &count, nullptr) == 0;
}

CallScope::~CallScope() {
    if (!mCounting) return;
    sigaction(SIGINT, &mFound, nullptr);
    gRubySigInt = mOuterTarget;
}

bool InterruptPending() {
    return gActive != nullptr && CountedSigIntQueued();
}

const char* const kNotAValue = "is no Integer, Float, true, false, String or Array";

namespace {

// ancestors[0..depth) are the Arrays that hold value, outermost first.
const char* ToValueAt(VALUE value, bool lists, Value& out, VALUE* ancestors, int depth) {
    if (RB_FIXNUM_P(value)) {
        const long l = FIX2LONG(value);
        if (l < INT_MIN || l > INT_MAX) return kNotAValue;
        out = static_cast<int>(l);
        return nullptr;
    }
    if (RB_FLOAT_TYPE_P(value)) {
        const double d = RFLOAT_VALUE(value);
        if (!FitsFloat(d)) return "is a Float beyond the float range";
        out = static_cast<float>(d);
        return nullptr;
    }
    if (value == Qtrue || value == Qfalse) {
        out = value == Qtrue;
        return nullptr;
    }
    if (RB_TYPE_P(value, T_SYMBOL)) value = rb_sym2str(value);
    if (RB_TYPE_P(value, T_STRING)) {
        out = ToString(value);
        return nullptr;
    }
    if (!lists || !RB_TYPE_P(value, T_ARRAY)) return kNotAValue;
    for (int i = 0; i < depth; ++i) {
        if (ancestors[i] == value) return "is an Array that holds itself";
    }
    if (depth == kMaxListDepth) return "nests Arrays deeper than 64 levels";
    ancestors[depth] = value;
    ParameterList list;
    for (long i = 0; i < RARRAY_LEN(value); ++i) {
        Value item;
        const char* problem = ToValueAt(RARRAY_AREF(value, i), true, item, ancestors, depth + 1);
        if (problem != nullptr) return problem;
        list.AddValue(std::move(item));
    }
    out = std::move(list);
    return nullptr;
}

}  // namespace

const char* ToValue(VALUE value, bool lists, Value& out) {
    VALUE ancestors[kMaxListDepth];
    return ToValueAt(value, lists, out, ancestors, 0);
}

VALUE FromValue(const Value& value) {
    if (const int* i = value.As<int>()) return INT2NUM(*i);
    if (const float* f = value.As<float>()) return DBL2NUM(*f);
    if (const bool* b = value.As<bool>()) return *b ? Qtrue : Qfalse;
    if (const std::string* s = value.As<std::string>())
        return rb_utf8_str_new(s->data(), static_cast<long>(s->size()));
    return Qnil;
}

GCValue ToGCValue(VALUE value) {
    if (RB_FIXNUM_P(value)) {
        const long l = FIX2LONG(value);
        if (l >= INT_MIN && l <= INT_MAX) return GCValue(static_cast<int>(l));
        return GCValue(static_cast<double>(l));
    }
    if (RB_TYPE_P(value, T_BIGNUM)) return GCValue(rb_big2dbl(value));
    if (RB_FLOAT_TYPE_P(value)) return GCValue(RFLOAT_VALUE(value));
    if (value == Qtrue || value == Qfalse) return GCValue(value == Qtrue);
    if (RB_TYPE_P(value, T_SYMBOL)) value = rb_sym2str(value);
    if (RB_TYPE_P(value, T_STRING)) return GCValue(ToString(value));
    return GCValue();
}

VALUE FromGCValue(const GCValue& value) {
    // No local with a destructor: the allocations below may raise.
    bool b = false;
    int i = 0;
    switch (value.GetType()) {
        case GCValue::eBool:
            value.GetBool(b);
            return b ? Qtrue : Qfalse;
        case GCValue::eInt:
            value.GetInt(i);
            return INT2NUM(i);
        case GCValue::eFloat: {
            float f = 0.0f;
            value.GetFloat(f);
            return DBL2NUM(f);
        }
        case GCValue::eString: {
            const std::string& s = value.String();
            return rb_utf8_str_new(s.data(), static_cast<long>(s.size()));
        }
        case GCValue::eNil:
            break;
    }
    return Qnil;
}

}  // namespace ruby
}  // namespace zeitgeist
