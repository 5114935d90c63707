#include "zeitgeist/rubyinterpreter.h"

#include <climits>
#include <csignal>

#include "zeitgeist/parameterlist.h"

namespace zeitgeist {
namespace ruby {

namespace {

ScriptServer* gActive = nullptr;

// Ruby installs handlers for these; the framework keeps the process's own dispositions (SIGINT
// belongs to the application, SIGTERM must still end the process).
const int kKeptSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};

struct EvalArgs {
    VALUE code;
    VALUE fileName;
};

VALUE DoEval(VALUE data) {
    const EvalArgs* args = reinterpret_cast<const EvalArgs*>(data);
    const VALUE binding = rb_const_get(rb_cObject, rb_intern("TOPLEVEL_BINDING"));
    return rb_funcall(rb_mKernel, rb_intern("eval"), 4, args->code, binding, args->fileName,
                      INT2FIX(1));
}

VALUE DescribeError(VALUE err) {
    const VALUE opts = rb_hash_new();
    rb_hash_aset(opts, ID2SYM(rb_intern("highlight")), Qfalse);
    return rb_funcallv_kw(err, rb_intern("full_message"), 1, &opts, RB_PASS_KEYWORDS);
}

}  // namespace

std::string ToString(VALUE str) {
    return std::string(RSTRING_PTR(str), static_cast<size_t>(RSTRING_LEN(str)));
}

void EnsureStarted() {
    static bool started = false;
    if (started) return;
    started = true;

    struct sigaction saved[sizeof(kKeptSignals) / sizeof(kKeptSignals[0])];
    for (size_t i = 0; i < sizeof(kKeptSignals) / sizeof(kKeptSignals[0]); ++i)
        sigaction(kKeptSignals[i], nullptr, &saved[i]);

    ruby_init();
    // The option pass loads Ruby's built-in library and encodings; its empty program never runs.
    static char name[] = "korvanti";
    // Neither gems nor RUBYOPT from the environment: the scripts need only the core library.
    static char noGems[] = "--disable=gems,rubyopt";
    static char exec[] = "-e";
    static char empty[] = "";
    static char* argv[] = {name, noGems, exec, empty};
    ruby_options(4, argv);
    ruby_script(name);

    for (size_t i = 0; i < sizeof(kKeptSignals) / sizeof(kKeptSignals[0]); ++i)
        sigaction(kKeptSignals[i], &saved[i], nullptr);

    DefineBridge();
}

bool Eval(const std::string& code, const std::string& fileName, GCValue& result,
          std::string& error) {
    EnsureStarted();
    EvalArgs args{rb_utf8_str_new(code.data(), static_cast<long>(code.size())),
                  rb_utf8_str_new(fileName.data(), static_cast<long>(fileName.size()))};
    int state = 0;
    const VALUE value = rb_protect(DoEval, reinterpret_cast<VALUE>(&args), &state);
    if (state == 0) {
        result = ToGCValue(value);
        return true;
    }
    const VALUE err = rb_errinfo();
    rb_set_errinfo(Qnil);
    const VALUE text = NIL_P(err) ? Qnil : rb_protect(DescribeError, err, &state);
    if (NIL_P(err) || state != 0 || !RB_TYPE_P(text, T_STRING)) {
        rb_set_errinfo(Qnil);
        error = "unknown Ruby error";
    } else {
        error = ToString(text);
    }
    // The first line names the innermost place and the error; the rest is backtrace.
    error = error.substr(0, error.find('\n'));
    return false;
}

ActiveScope::ActiveScope(ScriptServer* server) : mPrevious(gActive) {
    gActive = server;
}

ActiveScope::~ActiveScope() {
    gActive = mPrevious;
}

ScriptServer* Active() {
    return gActive;
}

bool ToValue(VALUE value, bool lists, Value& out) {
    if (RB_FIXNUM_P(value)) {
        const long l = FIX2LONG(value);
        if (l < INT_MIN || l > INT_MAX) return false;
        out = static_cast<int>(l);
        return true;
    }
    if (RB_FLOAT_TYPE_P(value)) {
        out = static_cast<float>(RFLOAT_VALUE(value));
        return true;
    }
    if (value == Qtrue || value == Qfalse) {
        out = value == Qtrue;
        return true;
    }
    if (RB_TYPE_P(value, T_SYMBOL)) value = rb_sym2str(value);
    if (RB_TYPE_P(value, T_STRING)) {
        out = ToString(value);
        return true;
    }
    if (lists && RB_TYPE_P(value, T_ARRAY)) {
        ParameterList list;
        for (long i = 0; i < RARRAY_LEN(value); ++i) {
            Value item;
            if (!ToValue(RARRAY_AREF(value, i), true, item)) return false;
            list.AddValue(std::move(item));
        }
        out = std::move(list);
        return true;
    }
    return false;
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
    bool b = false;
    int i = 0;
    std::string s;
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
        case GCValue::eString:
            value.GetString(s);
            return rb_utf8_str_new(s.data(), static_cast<long>(s.size()));
        case GCValue::eNil:
            break;
    }
    return Qnil;
}

}  // namespace ruby
}  // namespace zeitgeist
