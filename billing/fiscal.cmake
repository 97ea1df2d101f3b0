# fiscal: target_sources(kavrano_billing PRIVATE ...) / target_sources(kavrano_billing_frm PRIVATE ...)
