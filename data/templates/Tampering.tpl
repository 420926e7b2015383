(w = (11.a['a']? ' with AggregationTime(' 11.a['a'] ')' : '' ))(1.a ? 'external SimpleState #' 1.b ' := ' 1.a w ';' : '')
