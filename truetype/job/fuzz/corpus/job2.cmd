zp
zt
rnr 5
slo 6,1,2,3,4,5,1
run
